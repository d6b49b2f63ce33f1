#pragma once
// The skills and buffs the hero has picked up in this fight, by id (1 to 6 stat
// bonuses, 7 Gempower, 8 Telepathy, 9 WoverineSerum, 10 CaptainShield, 11 PowerofMonster,
// 12 ThorsHammer), with the queries the fight, the buffs and the scripts ask of them.
// What a skill does in numbers comes from the content's skill table (SkillNumbers).

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "combat/FightParts.h"
#include "combat/Skill.h"
#include "combat/SkillNumbers.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace combat {

class Player;

class SkillManager : public engine::Component, public SkillRecords {
public:
    const char* TypeName() const override { return "SkillManager"; }
    bool WantsUpdate() const override { return false; }

    static inline engine::Ref<SkillManager> _instance;
    static SkillManager* Instance() { return _instance.Get(); }

    int Skill_Id_Gempower = 7;
    int Skill_Id_Telepathy = 8;
    int Skill_Id_WoverineSerum = 9;
    int Skill_Id_CaptainShield = 10;
    int Skill_Id_PowerofMonster = 11;
    int Skill_Id_ThorsHammer = 12;
    engine::Ref<Player> player;
    std::map<int, Skill> skillDic;
    float timer = 0;  // declared, not used

    void Awake() override;
    void OnDestroy() override;

    // An empty registry; what the skills already did to the hero stays.
    void ResetData() override { skillDic = {}; }
    // Registers or stacks a skill picked by the scripts and applies its effect.
    void AddSkill(int skillId, int type, const std::string& name, int overlay, int actualeffect,
                  int unit, const std::string& tips);
    // The record, or null.
    Skill* GetSkill(int skillId) override;
    // The record while its duration lasts, else null.
    Skill* CheckAttackUseing(int skillId);
    int GetSkillActualeffect(int skillId) const override;
    int GetSkillCount(int skillId) const override;
    bool HasSkill(int skillId) const override { return skillDic.count(skillId) > 0; }
    // One level of duration spent; the skill goes when none is left.
    void UseOnceSkillActualeffect(int skillId) override;
    void RemoveSkill(int skillId) override { skillDic.erase(skillId); }
    // Whether the shield (id 10) is registered.
    bool ExcDefenseBuff() const override { return skillDic.count(Skill_Id_CaptainShield) > 0; }
    // The periodic effect of a registered skill (the serum's heal).
    void ReleaseSKill(int skillId) override;
    // "7,10," for ids 7 and 10: the registered ids 1 to 12, ascending, each with a comma.
    std::string GetPlayerHaveSkillIds() const;
    void UpdateSkillCDTime(float dTime);
    // Hands in the skills' numbers instead of reading them from the game's scripts (a
    // fight without them).
    void SetNumbers(SkillNumbers numbers) { numbers_ = std::move(numbers); }
    const SkillNumbers::Row* NumbersOf(int skillId) override;

private:
    // The numbers of skill `id`, read from the scripts' skill table the first time they
    // are needed (at Awake when the scripts are loaded); null, logged, when the table
    // lacks them.
    const SkillNumbers::Row* Numbers(int id);
    void ReadNumbers();
    SkillNumbers numbers_;
    uint64_t registrations_ = 0;  // records made so far, to number each new one
    // The effect of one addition on the hero.
    void UpdateSkillInfo(Skill& skill);
};

}  // namespace combat
