#pragma once
// What every monster shares beyond the role: the memory of skill objects that may no
// longer hurt it.

#include <cstdint>
#include <vector>

#include "combat/RoleBase.h"

namespace combat {

class MonsterBase : public RoleBase {
public:
    MonsterBase() { beSkillAttackList.reserve(kRemembered); }
    const char* TypeName() const override { return "MonsterBase"; }

    // Skill objects, by their object id, that may no longer hurt this monster. Ids are
    // never reused, so a new projectile is never mistaken for an old one, and the id of
    // an object gone can be forgotten: the list holds at most the live ones and stays in
    // the room it was given while the fight's objects come and go.
    std::vector<uint64_t> beSkillAttackList;

    bool IsBeSkillGoAttacking(uint64_t goHashCode) const;
    // Remembers the projectile of `cd`.
    virtual void AddBeSkillAttackState(CollisionData* cd);
    // A skill projectile's hit; each monster kind decides.
    virtual void BeSkillAttack(CollisionData* cd) { (void)cd; }
    // Anything that once left the monster's collider can no longer hurt it with a skill.
    void ExcTriggerExit(engine::Collider2D* coll, bool isAttackArea) override;

private:
    static constexpr size_t kRemembered = 16;
    void Remember(uint64_t id);
};

}  // namespace combat
