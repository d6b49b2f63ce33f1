#pragma once
// The hero's three active skills, each a component on the hero's own object, switched
// on by his skill hooks when the registry adds the skill: Gempower (a blast in front of
// him on each swing, for some levels), Telepathy (a one-target strike on each swing) and
// ThorsHammer (volleys of falling hammers every 30 s).
//
// What the hero relies on is here: the fields, InitSkill and ReleaseSkill. The casts
// themselves (the effect copies, their timing) are not built yet: ReleaseSkill only
// counts the cast.

#include "combat/Skill.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SkeletonAnimation;
}

namespace combat {

// What the three have in common: the effect template and the attack value of its copies.
class PlayerSkill : public engine::Component {
public:
    bool WantsUpdate() const override { return false; }

    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // the effect template
    double AttVal = 0;   // attack value given to each effect copy
    float cdTimer = -1;  // -1 when ready
    int casts = 0;       // casts asked for so far

    // Remembers the template and the attack value.
    virtual void InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                           double attVal);
    // A cast; `IsLeft` is true when the hero strikes to the right.
    virtual void ReleaseSkill(bool IsLeft);
};

class Skill_Gempower : public PlayerSkill {
public:
    const char* TypeName() const override { return "Skill_Gempower"; }
    int skillId = 7;
    int LevelCount = 10;  // levels left; casting stops at 0

    // Also takes the record's duration (10 when it has none).
    void InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                   double attVal) override;
};

class Skill_Telepathy : public PlayerSkill {
public:
    const char* TypeName() const override { return "Skill_Telepathy"; }
    int skillId = 8;
};

class Skill_ThorsHammer : public PlayerSkill {
public:
    const char* TypeName() const override { return "Skill_ThorsHammer"; }
    int skillId = 12;
    int LevelCount = 10;  // declared, not used
    float playerX = 0;    // the hero's x for the current volley; 0: not captured
    float cdSingleTimer = 0;
    int releaseSingIdx = 4;  // the next wave 1 to 3; above 3 when no volley runs
};

}  // namespace combat
