#pragma once
// A UI image: a sprite (by name) tinted by a colour, optionally filled only in part, as
// progress bars are. Rendering reads the data; the component holds it.

#include <string>

#include "engine/core/Component.h"
#include "engine/tween/ColorTarget.h"

namespace engine {

class Image : public Component, public ColorTarget {
public:
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const char* TypeName() const override { return "Image"; }
    bool WantsUpdate() const override { return false; }

    float fillAmount() const { return fill_amount_; }
    // Clamped to [0, 1]; NaN counts as 0.
    void SetFillAmount(float amount);

    Color GetColor() const override { return color_; }
    void SetColor(Color color) override { color_ = color; }

    std::string sprite;          // the sprite's asset name; empty draws the colour only
    std::string overrideSprite;  // drawn instead of `sprite` when set
    bool filled = false;         // whether fillAmount cuts the image
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;  // whether the image takes pointer events

private:
    float fill_amount_ = 1;
    Color color_{1, 1, 1, 1};
};

}  // namespace engine
