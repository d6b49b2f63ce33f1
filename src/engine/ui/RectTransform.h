#pragma once
// The rectangle of a UI element, laid out in its parent's rectangle. It sits beside the
// object's Transform and works through it: the element's pivot is at the Transform's
// local position, so position tweens and SetParent move UI elements as they move
// anything else.
//
//   anchorMin/anchorMax: corners of the parent's rectangle (0..1) the element hangs on;
//   pivot: the point of the element's own rectangle (0..1) at its local position;
//   sizeDelta: the size beyond the anchors' distance, so with equal anchors it is the size.
// An object under a canvas without a RectTransform of its own passes its parent's
// rectangle on to its children.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    const char* TypeName() const override { return "RectTransform"; }
    bool WantsUpdate() const override { return false; }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    // The rectangle in local space: its lower left corner relative to the pivot, and size.
    Rect rect() const;
    // The pivot's offset from the anchors' reference point in the parent.
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // Sets the size along one axis, keeping the anchors (and the pivot where it is).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The rectangle's corners in world space: lower left, upper left, upper right, lower right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // The rectangle of the parent this one is laid out in; empty at the top.
    Rect ParentRect() const;

    // Set by a root canvas on its own rectangle: the size is the canvas's, whatever the
    // anchors say.
    void DriveSize(Vector2 size);
    bool sizeDriven() const { return size_driven_; }

private:
    bool size_driven_ = false;
};

}  // namespace engine
