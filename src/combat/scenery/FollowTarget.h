#pragma once
// Keeps an object (the camera rig) over a target (the hero) along x, easing toward it,
// so the hero stays in view on the endless strip. The camera shake moves a child of the
// rig, so the two never fight over one position.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace combat {

class FollowTarget : public engine::Component {
public:
    const char* TypeName() const override { return "FollowTarget"; }

    engine::Ref<engine::Transform> target;
    float smoothTime = 0.15f;  // seconds to close most of the gap; 0 snaps

    void Start() override;
    void LateUpdate() override;
};

}  // namespace combat
