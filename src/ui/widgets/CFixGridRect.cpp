/*
 * Snaps a horizontal strip to a whole item when a drag ends. Start caches values and logs a
 * missing width; OnEndDrag stops the strip, records where the content is, asks SnapTarget for the
 * resting x and moves there by tween, or at once if the scene has no tween service.
 */
#include "ui/widgets/CFixGridRect.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

namespace luagame {

void CFixGridRect::Start() {
    if (itemWidth <= 0) {
        engine::Log::Error("请设置Item的宽度");
    }
    halfItemLength = itemWidth * 0.5f;
    if (engine::GameObject* c = content.Get()) {
        contentRectTf = c->GetComponent<engine::RectTransform>();
    }
}

std::string CFixGridRect::MissingSetUp() const {
    return content ? std::string() : "content is not set";
}

float CFixGridRect::SnapTarget(float currentPosX, float itemWidth) {
    // Written as a negated comparison so that NaN is caught along with zero and negative widths,
    // before the division below.
    if (!(itemWidth > 0)) {
        return 0;  // no meaningful item to rest on
    }
    const float d = std::fabs(currentPosX);
    const float n = std::trunc(d / itemWidth);
    float target = n * itemWidth;
    // With itemWidth 100, x = -250 gives d = 250 and n = 2; 250 is not above 250, so the result is
    // -200. At x = -260 the test passes and the result is -300.
    if (d > itemWidth * 0.5f + n * itemWidth) {
        target = (n + 1) * itemWidth;
    }
    return -target;
}

void CFixGridRect::OnEndDrag(engine::PointerEventData&) {
    engine::ScrollRect* strip = scorllRect.Get();
    engine::GameObject* c = content.Get();
    if (!c) {
        return;
    }
    if (strip) {
        // Movement left over from the release would otherwise pull the content against the tween.
        strip->StopMovement();
    }
    currentPosX = c->transform().localPosition().x;
    if (strip) {
        const float at = strip->horizontalNormalizedPosition();
        // Positions of exactly 0 and 1 still snap; only an overshoot leaves early, with formalPosX
        // unchanged.
        if (at < 0 || at > 1) {
            return;
        }
    }
    formalPosX = SnapTarget(currentPosX, itemWidth);
    if (auto* tweens = scene().Service<engine::TweenManager>()) {
        tweens->Kill(snap_tween_);  // a quicker second release takes over
        snap_tween_ = tweens->LocalMoveX(c->transform(), formalPosX, kSnapSeconds).Id();
    } else {
        engine::Vector3 p = c->transform().localPosition();
        c->transform().SetLocalPosition({formalPosX, p.y, p.z});
    }
}

}  // namespace luagame
