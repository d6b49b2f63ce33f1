#pragma once
// A scroll view: dragging moves its content inside the viewport; let go, the content
// glides on and slows down (inertia), and when it was pulled past an end it springs back
// (elastic) or never gets there (clamped). The normalised position is 0 at the left or
// bottom end and 1 at the right or top end, along each axis.
//
// Other components may hand it their drags (a card that decides a gesture scrolls the
// strip) by calling OnBeginDrag, OnDrag and OnEndDrag themselves. Movement runs in
// LateUpdate on unscaled time.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    const char* TypeName() const override { return "ScrollRect"; }

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll view's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    float scrollSensitivity = 1;      // wheel steps to design units

    // Design units per second.
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    // Stops the glide at once (a drag in progress goes on).
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    // The content's new normalised position, on every move.
    UiEvent<Vector2> onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return {max.x - min.x, max.y - min.y}; }
    };
    RectTransform* ViewRect() const;
    // View and content bounds in the view's space; false without a content.
    bool GetBounds(Bounds& view, Bounds& contentBounds) const;
    // What would bring the content back inside after moving it by `delta`.
    Vector2 CalculateOffset(Vector2 delta) const;
    Vector2 ContentPosition() const;
    // Along the scrolling axes only, unless `anyAxis`.
    void SetContentPosition(Vector2 position, bool anyAxis = false);
    void SetNormalized(float value, int axis);
    float Normalized(int axis) const;
    bool LocalCursor(const PointerEventData& data, Vector2& local) const;

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointer_start_;
    Vector2 content_start_;
    Vector2 prev_position_;
    bool has_prev_ = false;
};

}  // namespace engine
