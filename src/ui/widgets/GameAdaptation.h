#pragma once
// Scales an object uniformly by the design aspect ratio over the screen's: a screen taller
// than the design (1080 x 1920, from the scene roots) shrinks it, a wider one enlarges it.

#include "engine/core/Component.h"

namespace luagame {

class GameAdaptation : public engine::Component {
public:
    const char* TypeName() const override { return "GameAdaptation"; }
    bool WantsUpdate() const override { return false; }

    void Start() override;

    // (designHeight / designWidth) / (screenHeight / screenWidth), computed exactly
    // before the one rounding to float.
    static float ScaleFor(int designWidth, int designHeight, int screenWidth, int screenHeight);
};

}  // namespace luagame
