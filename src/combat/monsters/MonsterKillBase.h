#pragma once
// Base of the monsters' special attacks (the monkey's falling attack is one): what the
// hero's hit handling and the falling attack's collider relay refer to.

#include "engine/core/Component.h"

namespace combat {

class MonsterKillBase : public engine::Component {
public:
    const char* TypeName() const override { return "MonsterKillBase"; }
    bool WantsUpdate() const override { return false; }

    bool IsAttacking = false;  // set once the attack has started falling
};

}  // namespace combat
