/*
 * Sizes and places a row or column in two steps: Fit sets the object's own length from its
 * children, then, once its rectangle is known, Arrange walks a cursor along the axis and writes
 * each child's local position. Both rely on Needed and skip inactive children and those without a
 * rect transform. Child anchors affect size only, since the position is overwritten.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The child's size in a parent of `parent` size.
Vector2 SizeIn(const RectTransform& rt, const Rect& parent) {
    // Anchors spread from 0 to 1 with a sizeDelta of -20 give 180 in a parent 200 wide.
    return {rt.sizeDelta.x + parent.width * (rt.anchorMax.x - rt.anchorMin.x),
            rt.sizeDelta.y + parent.height * (rt.anchorMax.y - rt.anchorMin.y)};
}

// 0 for left/lower, 0.5 centre, 1 right/upper.
float AlongX(TextAnchor a) {
    // Relies on TextAnchor listing its values row by row from the upper left: value 5 is column 2,
    // row 1, so right and middle.
    int column = static_cast<int>(a) % 3;
    return column * 0.5f;
}
float AlongY(TextAnchor a) {
    int row = static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
    return 1.0f - row * 0.5f;
}

}  // namespace

float LayoutGroup::Needed() const {
    bool horizontal = axis == Axis::Horizontal;
    float total = horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    int count = 0;
    for (GameObject* child : gameObject().children()) {
        auto* rt = child->activeSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt) {
            continue;
        }
        // The share that spread anchors add is not counted; with fitContent it would depend on the
        // very length being computed.
        total += horizontal ? rt->sizeDelta.x : rt->sizeDelta.y;
        ++count;
    }
    // Three children of 50 with spacing 10 and padding 5 on both ends need 10 + 150 + 20 = 180.
    return total + (count > 1 ? spacing * (count - 1) : 0);
}

void LayoutGroup::Fit(RectTransform& own, const Rect& parentRect) const {
    if (!fitContent) {
        return;
    }
    bool horizontal = axis == Axis::Horizontal;
    float needed = Needed();
    if (horizontal) {
        // rect() adds the anchors' share back, so it is taken off here: needing 180 with anchors
        // spanning half of a 300 wide parent stores 30.
        own.sizeDelta.x = needed - parentRect.width * (own.anchorMax.x - own.anchorMin.x);
    } else {
        own.sizeDelta.y = needed - parentRect.height * (own.anchorMax.y - own.anchorMin.y);
    }
}

void LayoutGroup::Arrange(const Rect& rect) const {
    bool horizontal = axis == Axis::Horizontal;
    float inner = horizontal ? rect.width - padding.left - padding.right
                             : rect.height - padding.top - padding.bottom;
    float used =
        Needed() - (horizontal ? padding.left + padding.right : padding.top + padding.bottom);
    float slack = inner - used;
    // The cursor is the next child's left edge, or its top edge in a column, which runs downwards
    // as y points up. Without slack it starts at the padding, so a row that is too long overflows
    // at its far end.
    float cursor =
        horizontal
            ? rect.x + padding.left + (slack > 0 ? slack * AlongX(childAlignment) : 0)
            : rect.yMax() - padding.top - (slack > 0 ? slack * (1 - AlongY(childAlignment)) : 0);
    for (GameObject* child : gameObject().children()) {
        auto* rt = child->activeSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!rt) {
            continue;
        }
        Vector2 size = SizeIn(*rt, rect);
        Vector3 p = child->transform().localPosition();
        if (horizontal) {
            p.x = cursor + rt->pivot.x * size.x;
            // This may be negative: a child larger than the space then overhangs, equally on both
            // sides when centred.
            float crossSpace = rect.height - padding.top - padding.bottom - size.y;
            float bottom = rect.y + padding.bottom + crossSpace * AlongY(childAlignment);
            p.y = bottom + rt->pivot.y * size.y;
            cursor += size.x + spacing;
        } else {
            p.y = cursor - (1 - rt->pivot.y) * size.y;
            float crossSpace = rect.width - padding.left - padding.right - size.x;
            float left = rect.x + padding.left + crossSpace * AlongX(childAlignment);
            p.x = left + rt->pivot.x * size.x;
            cursor -= size.y + spacing;
        }
        child->transform().SetLocalPosition(p);
    }
}

}  // namespace engine
