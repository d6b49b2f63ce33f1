#pragma once
// The relay on each hit collider: turns the engine's trigger enters and exits into calls
// of the role that owns the collider. Stays are not forwarded.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/TriggerListener.h"

namespace combat {

class CollisionData;
class MonsterKillBase;
class RoleBase;

class CollisionHandle : public engine::Component, public engine::TriggerListener {
public:
    const char* TypeName() const override { return "CollisionHandle"; }
    bool WantsUpdate() const override { return false; }

    engine::Ref<RoleBase> beCollObject;              // the role owning this collider
    engine::Ref<CollisionData> BeCollisionData;      // on a skill projectile: its values
    engine::Ref<MonsterKillBase> beMonsterSkillObj;  // on the monkey's falling attack
    bool IsAttackArea = false;                       // a weapon reach or projectile, not a body

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    // The relay on a collider's object, or null.
    static CollisionHandle* Of(const engine::Collider2D& collider);
};

}  // namespace combat
