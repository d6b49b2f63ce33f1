#pragma once
// The faces the fight's upper parts show to the parts below them: the roles, the
// monsters and the hero's components ask through these and never include the managers
// above them. Each manager registers its face with the combat services while it lives.

#include "combat/Skill.h"
#include "combat/SkillNumbers.h"

namespace combat {

class EffectManager;
class RoleBase;

// The fight as a whole (the combat manager).
class FightLevel {
public:
    // The current level, 0 before the first.
    virtual int CurrentLevel() const = 0;
    // The floating texts and bursts, or null.
    virtual EffectManager* Effects() const = 0;
    // The hero, or null.
    virtual RoleBase* Hero() const = 0;
    // One level up: recorded, announced and paused for; the new level.
    virtual int AdvanceLevel() = 0;
    // The fight afresh from the stored checkpoint.
    virtual void ReStart() = 0;

protected:
    ~FightLevel() = default;
};

// The combat HUD as the fight sees it: the panels it asks the scripts to open, the
// screen flash and the taps it forwards to the hero.
class FightHud {
public:
    virtual void OpenSkillDrop() = 0;
    virtual void OpenAnswer() = 0;
    virtual void GiftWeapon() = 0;
    virtual void GiveSkill(int skillId) = 0;
    virtual void OnLuaAddSkill(int skillId) = 0;
    virtual bool IsOpenGuidPanele() = 0;
    virtual void FlashScreen() = 0;
    // A tap of the left (1) or right (2) area.
    virtual void OnClick(int type) = 0;

protected:
    ~FightHud() = default;
};

// The skills the hero has picked up, as his skill and buff components ask about them.
class SkillRecords {
public:
    // The record, or null.
    virtual Skill* GetSkill(int skillId) = 0;
    virtual int GetSkillActualeffect(int skillId) const = 0;
    // Whether the shield is registered.
    virtual bool ExcDefenseBuff() const = 0;
    virtual void RemoveSkill(int skillId) = 0;
    // The periodic effect of a registered skill.
    virtual void ReleaseSKill(int skillId) = 0;
    // One level of duration spent; the skill goes when none is left.
    virtual void UseOnceSkillActualeffect(int skillId) = 0;
    virtual bool HasSkill(int skillId) const = 0;
    virtual int GetSkillCount(int skillId) const = 0;
    // The numbers of skill `skillId` from the content's skill table, or null when the table
    // lacks them (the registry logs that when the skill is picked).
    virtual const SkillNumbers::Row* NumbersOf(int skillId) = 0;
    // An empty registry; what the skills already did to the hero stays.
    virtual void ResetData() = 0;

protected:
    ~SkillRecords() = default;
};

}  // namespace combat
