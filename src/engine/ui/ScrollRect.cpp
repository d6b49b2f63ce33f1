/*
 * Moves a content rectangle under a view from three sources: drags, wheel steps and leftover
 * speed. Each works out a wanted position, may ask CalculateOffset how far that leaves a gap at an
 * edge, and ends in SetContentPosition, which raises onValueChanged. GetBounds measures both
 * rectangles afresh in the view's space, so no stored bounds can go stale. OnDrag does nothing
 * until OnBeginDrag has stored its two anchors; while the drag lasts LateUpdate samples the speed,
 * and afterwards it spends that speed on the glide.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Shrinks an overshoot so that it nears viewSize but never reaches it, keeping its sign. An
// overshoot of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) {
        return 0;
    }
    float magnitude = (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize;
    return overStretching < 0 ? -magnitude : magnitude;
}

// A critically damped spring towards `target`.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True once the step has reached or crossed the target from either side; landing exactly there
    // keeps the spring from swinging past it.
    if ((target - current > 0) == (output > target)) {
        output = target;
        speed = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

// Null when there is neither a viewport nor a RectTransform on this object, so callers check the
// result.
RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) {
        return v;
    }
    return gameObject().GetComponent<RectTransform>();
}

bool ScrollRect::GetBounds(Bounds& view, Bounds& contentBounds) const {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) {
        return false;
    }
    Rect vr = v->rect();
    view = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vector3& w : corners) {
        // Corners go through world space, so a scaled or rotated content still yields an upright
        // box in the view's axes.
        Vector3 p = v->transform().InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Content smaller than the view counts as the view's size, grown around its pivot,
    // so a short list rests at its pivot's end instead of floating.
    Vector2 size{hi.x - lo.x, hi.y - lo.y};
    Vector2 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
    Vector2 viewSize = view.size();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = At(viewSize, axis) - At(size, axis);
        if (excess > 0) {
            // Keeps the pivot's end in place while the box grows. With a view 400 high, content
            // 100 high and pivot y 1, the excess is 300 and the centre drops 150, so the top edge
            // stays put.
            At(centre, axis) -= excess * (At(c->pivot, axis) - 0.5f);
            At(size, axis) = At(viewSize, axis);
        }
    }
    contentBounds = {{centre.x - size.x / 2, centre.y - size.y / 2},
                     {centre.x + size.x / 2, centre.y + size.y / 2}};
    return true;
}

// Tests the bounds as if already moved by `delta`. With a view from 0 to 100 and the content's
// left edge at 20, x comes out as -20. GetBounds makes the content at least as large as the view,
// so one edge per axis is enough to correct.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    Bounds view, bounds;
    if (movementType == MovementType::Unrestricted || !GetBounds(view, bounds)) {
        return offset;
    }
    Vector2 lo = bounds.min + delta, hi = bounds.max + delta;
    if (horizontal) {
        if (lo.x > view.min.x) {
            offset.x = view.min.x - lo.x;
        } else if (hi.x < view.max.x) {
            offset.x = view.max.x - hi.x;
        }
    }
    if (vertical) {
        if (hi.y < view.max.y) {
            offset.y = view.max.y - hi.y;
        } else if (lo.y > view.min.y) {
            offset.y = view.min.y - lo.y;
        }
    }
    return offset;
}

Vector2 ScrollRect::ContentPosition() const {
    RectTransform* c = content.Get();
    if (!c) {
        return {};
    }
    Vector3 p = c->transform().localPosition();
    return {p.x, p.y};
}

void ScrollRect::SetContentPosition(Vector2 position, bool anyAxis) {
    RectTransform* c = content.Get();
    if (!c) {
        return;
    }
    Vector3 p = c->transform().localPosition();
    if (!horizontal && !anyAxis) {
        position.x = p.x;
    }
    if (!vertical && !anyAxis) {
        position.y = p.y;
    }
    // Listeners run inside this call, and only for a real change, so a content at rest raises no
    // events.
    if (position.x != p.x || position.y != p.y) {
        c->transform().SetLocalPosition({position.x, position.y, p.z});
        onValueChanged.Invoke("ScrollRect on '" + gameObject().name() + "'", normalizedPosition());
    }
}

bool ScrollRect::LocalCursor(const PointerEventData& data, Vector2& local) const {
    auto* ui = scene().Service<UiSystem>();
    RectTransform* v = ViewRect();
    return ui && v && ui->ScreenPointToLocalPointInRectangle(*v, data.position, local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button == PointerEventData::Button::Left) {
        velocity_ = {};
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerEventData::Button::Left || !IsActiveAndEnabled()) {
        return;
    }
    if (!LocalCursor(data, pointer_start_)) {
        return;
    }
    // The anchors are taken together, and dragging_ is set last: a cursor that cannot be mapped
    // starts no drag.
    content_start_ = ContentPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Vector2 cursor;
    if (!dragging_ || data.button != PointerEventData::Button::Left || !IsActiveAndEnabled() ||
        !LocalCursor(data, cursor)) {
        return;
    }
    // Measured from the start of the drag, not the previous event, so moving the cursor back
    // retraces the path even after the position was held at an edge.
    Vector2 position = content_start_ + (cursor - pointer_start_);
    // The bounds are measured where the content is now, so the offset needs the step from there,
    // not the whole drag.
    Vector2 offset = CalculateOffset(position - ContentPosition());
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        Bounds view, bounds;
        if (GetBounds(view, bounds)) {
            for (int axis = 0; axis < 2; ++axis) {
                if (At(offset, axis) != 0) {
                    // The offset has already put the content on the edge; this lets it out again
                    // by the damped amount. An offset of -100 in a view of 100 leaves it about
                    // 35.5 past the edge.
                    At(position, axis) -= RubberDelta(At(offset, axis), At(view.size(), axis));
                }
            }
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button == PointerEventData::Button::Left) {
        dragging_ = false;
    }
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActiveAndEnabled()) {
        return;
    }
    Vector2 delta = data.scrollDelta;
    delta.y = -delta.y;  // wheel up shows what is above
    // With a single scrolling axis, the stronger movement on the other axis drives it, so a
    // vertical wheel can scroll a horizontal strip.
    if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) {
        delta.y = delta.x;
    }
    if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) {
        delta.x = delta.y;
    }
    Vector2 position = ContentPosition() + delta * scrollSensitivity;
    // Elastic content may be scrolled past its end here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped) {
        position = position + CalculateOffset(position - ContentPosition());
    }
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    if (!content) {
        return;
    }
    float dt = scene().time().unscaledDeltaTime;
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 &&
        (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        Vector2 position = ContentPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = At(velocity_, axis);
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                At(position, axis) =
                    SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed,
                               elasticity, dt);
                if (std::fabs(speed) < 1) {
                    speed = 0;
                }
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 is 135 after one second, however many frames that took.
                speed *= std::pow(decelerationRate, dt);
                if (std::fabs(speed) < 1) {
                    speed = 0;
                }
                At(position, axis) += speed * dt;
            } else {
                speed = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            position = position + CalculateOffset(position - ContentPosition());
        }
        SetContentPosition(position);
    }
    Vector2 now = ContentPosition();
    if (dragging_ && inertia && dt > 0 && has_prev_) {
        Vector2 fresh = (now - prev_position_) * (1 / dt);
        // Blends in a share of the newest speed to smooth out jitter: about a sixth at 60 frames a
        // second, all of it once dt reaches 0.1.
        float k = std::min(dt * 10, 1.0f);
        velocity_ = velocity_ + (fresh - velocity_) * k;
    }
    // Stored on idle frames too, so the first sample of a drag spans one frame's movement.
    prev_position_ = now;
    has_prev_ = true;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

// Share of the hidden length lying before the view. With a view from 0 to 100 and content from -50
// to 250, that is 50 / 200 = 0.25; past an end it leaves the range 0 to 1.
float ScrollRect::Normalized(int axis) const {
    Bounds view, bounds;
    if (!GetBounds(view, bounds)) {
        return 0;
    }
    float hidden = At(bounds.size(), axis) - At(view.size(), axis);
    float viewMin = At(view.min, axis), contentMin = At(bounds.min, axis);
    if (hidden <= 0) {
        return viewMin > contentMin ? 1.0f : 0.0f;
    }
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalized(float value, int axis) {
    Bounds view, bounds;
    if (!GetBounds(view, bounds)) {
        return;
    }
    float hidden = At(bounds.size(), axis) - At(view.size(), axis);
    // The inverse of Normalized: 0.25 with 200 hidden puts the content's lower edge 50 before the
    // view's. The value is not clamped.
    float wantedMin = At(view.min, axis) - value * hidden;
    Vector2 position = ContentPosition();
    At(position, axis) += wantedMin - At(bounds.min, axis);
    // Setting a position moves the content even along an axis the user cannot drag.
    SetContentPosition(position, true);
}

Vector2 ScrollRect::normalizedPosition() const {
    return {Normalized(0), Normalized(1)};
}
void ScrollRect::SetNormalizedPosition(Vector2 position) {
    // Each axis is set by its own move, so a change on both raises onValueChanged twice, the first
    // time with the old y.
    SetNormalized(position.x, 0);
    SetNormalized(position.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() const {
    return Normalized(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}
float ScrollRect::verticalNormalizedPosition() const {
    return Normalized(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

}  // namespace engine
