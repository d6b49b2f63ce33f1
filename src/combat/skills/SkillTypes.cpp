/*
 * Tells the type registry which fields of the warning display and the monsters' attacks can be
 * reached by name; KillOnceSkill is registered with no fields.
 */
#include "combat/skills/SkillTypes.h"

#include "combat/monsters/KillOnceSkill.h"
#include "combat/monsters/Monster2Kill.h"
#include "combat/monsters/WarningComp.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace combat {

void RegisterSkillTypes() {
    using engine::Reflect;
    Reflect<WarningComp>("WarningComp")
        .Field("beamAnimation", &WarningComp::beamAnimation)
        .Field("warningAnimation", &WarningComp::warningAnimation);
    Reflect<MonsterKillBase>("MonsterKillBase")
        .Field("warningComp", &MonsterKillBase::warningComp)
        .Field("IsAttacking", &MonsterKillBase::IsAttacking);
    // The base's fields are listed again under the derived type. A pointer to an inherited member
    // has the base's type, so the casts turn it into a member pointer of Monster2Kill, which Field
    // is given here.
    Reflect<Monster2Kill>("Monster2Kill")
        .Field<engine::Ref<WarningComp>>(
            "warningComp",
            static_cast<engine::Ref<WarningComp> Monster2Kill::*>(&MonsterKillBase::warningComp))
        .Field<bool>("IsAttacking",
                     static_cast<bool Monster2Kill::*>(&MonsterKillBase::IsAttacking))
        .Field("transAttackObject", &Monster2Kill::transAttackObject)
        .Field("CDTimer", &Monster2Kill::CDTimer);
    Reflect<KillOnceSkill>("KillOnceSkill");
}

}  // namespace combat
