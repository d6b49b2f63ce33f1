/*
 * Update counts frames and, when a window ends, turns the count into a rate that OnGUI draws until
 * the next window ends. OnEnable and OnDisable add and remove the component as a drawer, so a
 * disabled one is not drawn.
 */
#include "ui/widgets/ShowFPS.h"

#include <cstdio>

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace luagame {

double ShowFPS::Now() const {
    return scene().time().realtimeSinceStartup;
}

void ShowFPS::Start() {
    _lastInterval = static_cast<float>(Now());
    _frames = 0;
    fontStyle.background = false;
    fontStyle.textColor = {1, 1, 1, 1};
    fontStyle.fontSize = 40;
}

void ShowFPS::Update() {
    ++_frames;
    const float now = static_cast<float>(Now());
    if (now > _lastInterval + UpdateInterval) {
        // Divides by the time really elapsed, since a window overruns its length: 30 frames in 0.6
        // s give 50.
        _fps = static_cast<float>(_frames) / (now - _lastInterval);
        _frames = 0;
        _lastInterval = now;
    }
}

void ShowFPS::OnEnable() {
    if (auto* ui = scene().Service<engine::UiSystem>()) {
        ui->gui().Add(*this);
    }
}

void ShowFPS::OnDisable() {
    if (auto* ui = scene().Service<engine::UiSystem>()) {
        ui->gui().Remove(*this);
    }
}

std::string ShowFPS::Label(float fps) {
    // Just fits the longest finite float: "FPS:", a sign, 39 digits, ".00" and the terminator make
    // 48.
    char text[48];
    std::snprintf(text, sizeof text, "FPS:%.2f", static_cast<double>(fps));
    return text;
}

void ShowFPS::OnGUI(engine::ImmediateGui& gui) {
    auto* ui = scene().Service<engine::UiSystem>();
    const int screenWidth = ui ? static_cast<int>(ui->screenSize().x) : 0;
    gui.Label({static_cast<float>(screenWidth / 2 - 100), 20, 200, 200}, Label(_fps), fontStyle);
}

}  // namespace luagame
