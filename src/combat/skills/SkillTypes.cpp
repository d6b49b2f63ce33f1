/*
 * Tells the type registry about the warning display, the monkey's falling attack and the component
 * that removes a spent projectile. One call does it all: each Reflect chain names a type and then
 * adds its fields, with every Doc placed after the Field it describes. WarningComp comes before
 * the attack types whose fields refer to it, and the base comes before Monster2Kill.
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
        .About("The warning shown where the monkey's falling attack will land.")
        .Field("beamAnimation", &WarningComp::beamAnimation)
        .Doc("The beam's skeleton.")
        .Field("warningAnimation", &WarningComp::warningAnimation)
        .Doc("The warning sign's skeleton.");
    Reflect<MonsterKillBase>("MonsterKillBase")
        .Field("warningComp", &MonsterKillBase::warningComp)
        .Doc("The warning shown before the attack.")
        .Field("IsAttacking", &MonsterKillBase::IsAttacking)
        .Doc("True once the attack started falling.");
    // The first two fields are declared in MonsterKillBase, so the address of each has the base's
    // member-pointer type. The casts turn it into a pointer to a member of Monster2Kill, to match
    // the type being described.
    Reflect<Monster2Kill>("Monster2Kill")
        .About("The monkey's falling attack: a warning for 1 s, then an object falls on the spot.")
        .Field<engine::Ref<WarningComp>>(
            "warningComp",
            static_cast<engine::Ref<WarningComp> Monster2Kill::*>(&MonsterKillBase::warningComp))
        .Doc("The warning shown before the fall.")
        .Field<bool>("IsAttacking",
                     static_cast<bool Monster2Kill::*>(&MonsterKillBase::IsAttacking))
        .Doc("True once the attack started falling.")
        .Field("transAttackObject", &Monster2Kill::transAttackObject)
        .Doc("The falling object (hidden until the fall).")
        .Field("CDTimer", &Monster2Kill::CDTimer)
        .Doc("Seconds of warning left before the fall.");
    Reflect<KillOnceSkill>("KillOnceSkill")
        .About("Removes a skill projectile once its animation has played.");
}

}  // namespace combat
