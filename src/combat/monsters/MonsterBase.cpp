/*
 * Records the objects reported as having struck a monster or left its collider, so that skill-hit
 * code can refuse them a second time.
 */
#include "combat/monsters/MonsterBase.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace combat {

bool MonsterBase::IsBeSkillGoAttacking(uint64_t goHashCode) const {
    return std::find(beSkillAttackList.begin(), beSkillAttackList.end(), goHashCode) !=
           beSkillAttackList.end();
}

void MonsterBase::Remember(uint64_t id) {
    if (IsBeSkillGoAttacking(id)) {
        return;
    }
    // Pruning waits until the next push would have to reallocate; the vector then grows only when
    // every id in it still resolves.
    if (beSkillAttackList.size() == beSkillAttackList.capacity()) {
        std::erase_if(beSkillAttackList,
                      [](uint64_t known) { return !engine::ObjectTable::Resolve(known); });
    }
    beSkillAttackList.push_back(id);
}

void MonsterBase::AddBeSkillAttackState(CollisionData* cd) {
    if (cd) {
        Remember(cd->gameObject().Id());
    }
}

void MonsterBase::ExcTriggerExit(engine::Collider2D* coll, bool) {
    if (coll) {
        Remember(coll->gameObject().Id());
    }
}

}  // namespace combat
