/*
 * Draws the ad countdown from the state DesktopAdService reports. The component adds itself to the
 * UI system's immediate GUI while enabled, and OnGUI then asks for the state afresh at each call,
 * so nothing is kept between frames. Without a UiSystem service it does nothing.
 */
#include "services/DesktopAdOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

void DesktopAdOverlay::OnEnable() {
    if (auto* ui = scene().Service<engine::UiSystem>()) {
        ui->gui().Add(*this);
    }
}

void DesktopAdOverlay::OnDisable() {
    if (auto* ui = scene().Service<engine::UiSystem>()) {
        ui->gui().Remove(*this);
    }
}

std::string DesktopAdOverlay::Text(const AdOverlayState& state) {
    if (!state.visible) {
        return {};
    }
    // Rounds up so that 0 shows only once the time has run out: 4.2 gives 5, 0.3 gives 1, and a
    // negative rest is held at 0.
    const int left = static_cast<int>(std::ceil(std::max(0.0f, state.secondsLeft)));
    return "Video: reward in " + std::to_string(left) + " s";
}

void DesktopAdOverlay::OnGUI(engine::ImmediateGui& gui) {
    const std::string text = Text(ads_.Overlay());
    const auto* ui = scene().Service<engine::UiSystem>();
    if (text.empty() || !ui) {
        return;
    }
    const engine::Vector2 screen = ui->screenSize();
    engine::GuiStyle dark;
    dark.background = true;
    gui.Label({0, 0, screen.x, screen.y}, "", dark);
    // Centred, and inside the width of the game's panels (the note wraps there).
    engine::GuiStyle big;
    big.fontSize = static_cast<int>(screen.y / 24);
    big.centered = true;
    // Side margins of 0.15 leave 0.7 of the width; the box ends at 0.52 of the height, where the
    // smaller note begins.
    gui.Label({screen.x * 0.15f, screen.y * 0.42f, screen.x * 0.7f, screen.y * 0.1f}, text, big);
    engine::GuiStyle small;
    small.fontSize = static_cast<int>(screen.y / 48);
    small.textColor = {0.8f, 0.8f, 0.8f, 1};
    small.centered = true;
    gui.Label({screen.x * 0.15f, screen.y * 0.52f, screen.x * 0.7f, screen.y * 0.08f},
              "(the desktop stand-in for a rewarded video ad)", small);
}
