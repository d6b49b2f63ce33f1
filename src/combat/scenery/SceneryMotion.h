#pragma once
// Two small decorations of the battlefield: one bobs its object up and down between
// about -15 and 15, one spins its object a fixed angle per frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace combat {

class SubMove : public engine::Component {
public:
    const char* TypeName() const override { return "SubMove"; }

    engine::Ref<engine::Transform> son;  // the moved object; this object when not set
    bool moveToUP = true;                // going up
    float speed = 50;                    // units per second

    void Start() override;
    void Update() override { Move(); }
    // One step: turn at -15 (going down) or 15 (going up), then move by speed * dt.
    void Move();
};

class Wait : public engine::Component {
public:
    const char* TypeName() const override { return "Wait"; }

    float UpdateAngle = 1;  // degrees per frame
    float NowAngle = 0;     // degrees about z

    void Start() override { NowAngle = 0; }
    void Update() override;
};

}  // namespace combat
