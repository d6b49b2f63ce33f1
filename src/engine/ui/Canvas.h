#pragma once
// The root of a UI tree: its rectangle is the screen, measured in design units scaled
// from the reference resolution (1080 x 1920 by default). With matchWidthOrHeight 0 the
// canvas is always referenceResolution.x units wide (the height follows the screen's
// shape), with 1 always referenceResolution.y high; values between blend the two
// logarithmically. Design space: origin at the screen's lower left corner, y up;
// screen pixels = design units * scaleFactor().
//
// A canvas under another canvas is part of that one's tree; with overrideSorting it is
// drawn (and hit) by its own sortingOrder instead of in the tree's order.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class UiSystem;

class Canvas : public Component {
public:
    const char* TypeName() const override { return "Canvas"; }
    bool WantsUpdate() const override { return false; }

    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0: match width, 1: match height
    int sortingOrder = 0;          // canvases with higher orders draw later, on top
    bool overrideSorting = false;  // a nested canvas sorted on its own

    // Screen pixels per design unit for a screen of `screen` pixels.
    float ScaleFor(Vector2 screen) const;
    // As of the last canvas pass (1 before the first).
    float scaleFactor() const { return scale_factor_; }
    // The canvas's size in design units, as of the last canvas pass.
    Vector2 size() const { return size_; }
    // True for a canvas with no enabled canvas above it.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float scale_factor_ = 1;
    Vector2 size_{1080, 1920};
};

}  // namespace engine
