#pragma once
// What every monster shares beyond the role: the memory of skill objects that may no
// longer hurt it.

#include <cstdint>
#include <map>

#include "combat/RoleBase.h"

namespace combat {

class MonsterBase : public RoleBase {
public:
    const char* TypeName() const override { return "MonsterBase"; }

    // Skill objects, by their object id, that may no longer hurt this monster (the value
    // repeats the key). Ids are never reused, so a new projectile is never mistaken for
    // an old one.
    std::map<uint64_t, uint64_t> beSkillAttackList;

    bool IsBeSkillGoAttacking(uint64_t goHashCode) const {
        return beSkillAttackList.count(goHashCode) > 0;
    }
    // Remembers the projectile of `cd`.
    virtual void AddBeSkillAttackState(CollisionData* cd);
    // A skill projectile's hit; each monster kind decides.
    virtual void BeSkillAttack(CollisionData* cd) { (void)cd; }
    // Anything that once left the monster's collider can no longer hurt it with a skill.
    void ExcTriggerExit(engine::Collider2D* coll, bool isAttackArea) override;
};

}  // namespace combat
