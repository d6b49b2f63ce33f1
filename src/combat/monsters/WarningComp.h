#pragma once
// The warning shown where a monster's special attack will land: a beam and a warning
// sign, each a looping skeleton on its own object. A missing one is skipped.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SkeletonAnimation;
}

namespace combat {

class WarningComp : public engine::Component {
public:
    const char* TypeName() const override { return "WarningComp"; }
    bool WantsUpdate() const override { return false; }

    engine::Ref<engine::SkeletonAnimation> beamAnimation;     // the beam display
    engine::Ref<engine::SkeletonAnimation> warningAnimation;  // the warning sign

    // Shows the display and plays its "animation" looping on track 1.
    void PlayWarningAnim();
    void PlayBeamAnim();
    // Stops the display's tracks and hides it.
    void CloseWarningAnim();
    // Builds both skeletons while still hidden: made with the attack, they cost nothing
    // when shown a frame later.
    void Prepare();
};

}  // namespace combat
