/*
 * Computes rectangles on demand from anchors, pivot and sizeDelta, caching nothing: rect() asks
 * the nearest rect transform above, which asks its own, until a driven or topmost one ends the
 * recursion. The Transform's local position is the only stored position, and the anchored position
 * is converted from and to it.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The nearest rect transform above `object` (its own excluded).
const RectTransform* RectAbove(const GameObject& object) {
    for (GameObject* up = object.parent(); up; up = up->parent()) {
        if (const auto* rt = up->GetComponent<RectTransform>()) {
            return rt;
        }
    }
    return nullptr;
}

}  // namespace

Rect RectTransform::ParentRect() const {
    // A driven rectangle counts as the top even when another rect transform lies above it.
    const RectTransform* up = size_driven_ ? nullptr : RectAbove(gameObject());
    return up ? up->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Vector2 size = sizeDelta;
    if (!size_driven_) {
        Rect parent = ParentRect();
        size.x += parent.width * (anchorMax.x - anchorMin.x);
        size.y += parent.height * (anchorMax.y - anchorMin.y);
    }
    // The pivot is the local origin: a width of 100 with pivot 0.25 runs from -25 to 75.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::anchoredPosition() const {
    Rect parent = ParentRect();
    Vector3 p = transform().localPosition();
    // The reference point lies between the anchors at the pivot's fraction. With a parent from
    // -100 to 100, anchors 0 and 1 and pivot 0.25, it is at -50.
    return {p.x - (parent.x + parent.width * Lerp(anchorMin.x, anchorMax.x, pivot.x)),
            p.y - (parent.y + parent.height * Lerp(anchorMin.y, anchorMax.y, pivot.y))};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Rect parent = ParentRect();
    Vector3 p = transform().localPosition();
    // Exact inverse of anchoredPosition; z is kept.
    p.x = position.x + parent.x + parent.width * Lerp(anchorMin.x, anchorMax.x, pivot.x);
    p.y = position.y + parent.y + parent.height * Lerp(anchorMin.y, anchorMax.y, pivot.y);
    transform().SetLocalPosition(p);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect parent = ParentRect();
    if (axis == Axis::Horizontal) {
        // With anchors 0 and 1 in a parent 200 wide, a size of 50 stores -150.
        sizeDelta.x = size - parent.width * (anchorMax.x - anchorMin.x);
    } else {
        sizeDelta.y = size - parent.height * (anchorMax.y - anchorMin.y);
    }
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = rect();
    const Transform& t = transform();
    corners[0] = t.TransformPoint({r.x, r.y, 0});
    corners[1] = t.TransformPoint({r.x, r.yMax(), 0});
    corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0});
    corners[3] = t.TransformPoint({r.xMax(), r.y, 0});
}

void RectTransform::DriveSize(Vector2 size) {
    // No method of the class clears this, so from here on sizeDelta alone is the size.
    size_driven_ = true;
    sizeDelta = size;
}

}  // namespace engine
