#pragma once
// A short sideways jolt of the camera on each kill: three physics steps with the x
// offsets 0, 0.4 and -0.2 (mirrored when the hero last struck left), then rest. The
// component is enabled only while a shake runs; enabling it again during a shake only
// changes the side, the shake goes on from its step.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace combat {

class ShakeCamera : public engine::Component {
public:
    const char* TypeName() const override { return "ShakeCamera"; }

    // The camera's resting local position.
    static constexpr engine::Vector3 kRest{0, 0, 10};
    // The x offset of step `idx` (0, 1, 2) before mirroring.
    static float Offset(int idx);

    bool IsLeft = false;  // mirror the shake: the hero's last strike went left
    int shakeIdx = 0;     // the next step; 3 ends the shake

    void FixedUpdate() override;
    void OnDisable() override;
};

}  // namespace combat
