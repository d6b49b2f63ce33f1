#include "combat/player/PlayerSkills.h"

#include "engine/anim/SkeletonAnimation.h"

namespace combat {

void PlayerSkill::InitSkill(const Skill&, engine::Ref<engine::SkeletonAnimation> anim,
                            double attVal) {
    skeletonAnimation = anim;
    AttVal = attVal;
}

void PlayerSkill::ReleaseSkill(bool) {
    casts += 1;
}

void Skill_Gempower::InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                               double attVal) {
    PlayerSkill::InitSkill(skill, anim, attVal);
    LevelCount = skill.Actualeffect > 0 ? skill.Actualeffect : 10;
}

}  // namespace combat
