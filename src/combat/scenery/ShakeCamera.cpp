/*
 * Plays a short table of x offsets, one entry per physics step, and then disables itself.
 */
#include "combat/scenery/ShakeCamera.h"

#include "engine/core/Transform.h"

namespace combat {

float ShakeCamera::Offset(int idx) {
    switch (idx) {
        case 1:
            return 0.4f;
        case 2:
            return -0.2f;
        default:
            return 0;
    }
}

void ShakeCamera::FixedUpdate() {
    if (shakeIdx >= 3) {
        SetEnabled(false);
        return;
    }
    const float x = IsLeft ? -Offset(shakeIdx) : Offset(shakeIdx);
    transform().SetLocalPosition({x, kRest.y, kRest.z});
    shakeIdx += 1;
}

// The step is reset along with the position, so the next shake starts from step 0.
void ShakeCamera::OnDisable() {
    transform().SetLocalPosition(kRest);
    shakeIdx = 0;
}

}  // namespace combat
