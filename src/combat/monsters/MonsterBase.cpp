#include "combat/monsters/MonsterBase.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace combat {

void MonsterBase::AddBeSkillAttackState(CollisionData* cd) {
    if (cd) {
        const uint64_t id = cd->gameObject().Id();
        beSkillAttackList[id] = id;
    }
}

void MonsterBase::ExcTriggerExit(engine::Collider2D* coll, bool) {
    if (coll) {
        const uint64_t id = coll->gameObject().Id();
        beSkillAttackList[id] = id;
    }
}

}  // namespace combat
