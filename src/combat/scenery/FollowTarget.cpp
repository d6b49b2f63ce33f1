/*
 * Snaps to the target's x at the start, then closes part of the gap after each frame's updates,
 * leaving y and z alone.
 */
#include "combat/scenery/FollowTarget.h"

#include <cmath>

#include "engine/core/Scene.h"

namespace combat {

void FollowTarget::Start() {
    if (const engine::Transform* t = target.Get()) {
        engine::Vector3 p = transform().position();
        p.x = t->position().x;
        transform().SetPosition(p);
    }
}

void FollowTarget::LateUpdate() {
    const engine::Transform* t = target.Get();
    if (!t) {
        return;
    }
    engine::Vector3 p = transform().position();
    const float goal = t->position().x;
    const float dt = scene().time().deltaTime;
    // With smoothTime 0.15, a 0.15 s frame closes about 63% of the gap.
    const float share = smoothTime > 0 ? 1.0f - std::exp(-dt / smoothTime) : 1.0f;
    p.x += (goal - p.x) * share;
    transform().SetPosition(p);
}

}  // namespace combat
