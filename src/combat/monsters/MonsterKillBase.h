#pragma once
// Base of the monsters' special attacks (the monkey's falling attack is one): the
// warning display it drives, and what the hero's hit handling and the attack's collider
// relay refer to.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace combat {

class WarningComp;

class MonsterKillBase : public engine::Component {
public:
    const char* TypeName() const override { return "MonsterKillBase"; }
    bool WantsUpdate() const override { return false; }

    engine::Ref<WarningComp> warningComp;  // the warning display
    bool IsAttacking = false;              // set once the attack has started falling

    // Shows the warning display with its beam and sign.
    void PlayWarningAnim();
};

}  // namespace combat
