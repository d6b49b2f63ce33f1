#pragma once
// Brings a horizontal scroll strip of equal-width items to rest on a whole item when the
// player lets go: the content's x moves to the nearest multiple of the item width (half an
// item rounds down) in 0.2 s. The strip starts at x = 0 and scrolls towards negative x.
// A release while the strip is pulled past either end does not snap; the strip's own
// elastic return brings it back.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/widgets/NeedsSetUp.h"

namespace luagame {

class CFixGridRect : public engine::Component, public engine::EndDragHandler, public NeedsSetUp {
public:
    static constexpr float kSnapSeconds = 0.2f;

    const char* TypeName() const override { return "CFixGridRect"; }
    bool WantsUpdate() const override { return false; }

    // Warns about a missing item width; takes the content's rectangle.
    void Start() override;
    // Snaps the strip; the event record is not used.
    void OnEndDrag(engine::PointerEventData& eventData) override;

    // A snap moves the content; without one there is nothing to snap.
    std::string MissingSetUp() const override;

    // The x the content comes to rest at for a release at `currentPosX`.
    static float SnapTarget(float currentPosX, float itemWidth);

    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::ScrollRect> scorllRect;
    float itemWidth = 0;  // one item in content units; must be above 0
    engine::Ref<engine::RectTransform> contentRectTf;
    float formalPosX = 0;   // the last snap target
    float currentPosX = 0;  // the content's x when the last gesture ended
    float halfItemLength = 0;

private:
    engine::TweenId snap_tween_ = engine::kNoTween;
};

}  // namespace luagame
