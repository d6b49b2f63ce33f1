/*
 * Scales an object uniformly when it starts, by comparing the design size with the screen size.
 * The design size comes from the scene roots, or is 1080 x 1920 without them; with no UI system
 * the scale is left as it was.
 */
#include "ui/widgets/GameAdaptation.h"

#include "base/DefultObjectManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace luagame {

float GameAdaptation::ScaleFor(int designWidth, int designHeight, int screenWidth,
                               int screenHeight) {
    // A quotient of two integer products: exact up to the division's one rounding.
    const long double num = static_cast<long double>(designHeight) * screenWidth;
    // Converting before multiplying avoids int overflow. For a 1080 x 1920 design on a 1080 x 2400
    // screen, 2073600 / 2592000 gives 0.8.
    const long double den = static_cast<long double>(designWidth) * screenHeight;
    // A zero design width or screen height would divide by zero, so the scale stays neutral.
    if (den == 0) {
        return 1;
    }
    return static_cast<float>(num / den);
}

void GameAdaptation::Start() {
    int designWidth = 1080, designHeight = 1920;
    if (DefultObjectManager* roots = DefultObjectManager::getInstance()) {
        designWidth = roots->width;
        designHeight = roots->height;
    }
    auto* ui = scene().Service<engine::UiSystem>();
    if (!ui) {
        return;
    }
    const engine::Vector2 screen = ui->screenSize();
    const float s =
        ScaleFor(designWidth, designHeight, static_cast<int>(screen.x), static_cast<int>(screen.y));
    transform().SetLocalScale({s, s, 1});
}

}  // namespace luagame
