#pragma once
// Attack values: what a hit deals. The roles carry theirs as their base; a skill
// projectile carries one on its own.

#include "engine/core/Component.h"

namespace combat {

class CollisionData : public engine::Component {
public:
    const char* TypeName() const override { return "CollisionData"; }
    bool WantsUpdate() const override { return false; }

    double baseAttValue = 0;         // base attack (the hero's is 100; arms and skills use it)
    double extraAttackVal = 0;       // additive bonus from skills
    double attackValue = 100;        // the current attack value
    double skillAddAttackVal = 0;    // temporary PowerofMonster bonus; never below 0
    bool IsAttackOneTarget = false;  // a projectile that goes with its first hit

    // attackValue, plus the temporary bonus while it is above 0.
    double GetBaseAttackVal() const {
        return skillAddAttackVal > 0 ? attackValue + skillAddAttackVal : attackValue;
    }
    double GetAllAttackVal() const { return extraAttackVal + GetBaseAttackVal(); }
    // What one hit with these values deals.
    double HitDamage() const { return extraAttackVal + attackValue + skillAddAttackVal; }
};

}  // namespace combat
