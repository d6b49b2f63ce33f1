#pragma once
// Places the active children that have a rect transform in a row or a column, in child
// order, inside the object's rectangle less the padding. With fitContent the object's
// own size along the axis becomes what the children need (a scroll view's content
// grows with its items). Applied in every canvas pass, before the children are laid out.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    const char* TypeName() const override { return "LayoutGroup"; }
    bool WantsUpdate() const override { return false; }

    Axis axis = Axis::Horizontal;
    float spacing = 0;  // between neighbours, design units
    Padding padding;
    // Where the row sits across the axis (and along it when it is shorter than the rect).
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool fitContent = false;

    // The object's own size along the axis with fitContent; called before its rectangle
    // is computed. Does nothing otherwise.
    void Fit(RectTransform& own, const Rect& parentRect) const;
    // Moves the children into place within `rect` (the object's rectangle, local).
    void Arrange(const Rect& rect) const;

private:
    // The children's total length along the axis, padding and spacing included.
    float Needed() const;
};

}  // namespace engine
