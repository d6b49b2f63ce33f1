/*
 * Keeps the skills picked in a fight and turns each pick into amounts handed to the hero. AddSkill
 * creates or stacks the record, then UpdateSkillInfo applies the table's percentages to the hero's
 * present stats, stores the result in the record and calls the matching Player method. Later steps
 * read those stored amounts, so they stay as they were at the last pick. The table is loaded at
 * Awake or, if the scripts hold none yet, at a later lookup. The hero reference must be set before
 * a pick, or the pick is recorded without effect.
 */
#include "combat/SkillManager.h"

#include "combat/CombatServices.h"
#include "combat/player/Player.h"
#include "combat/skills/SkillLog.h"
#include "engine/log/Log.h"
#include "luahost/managers/LuaManager.h"
#include "luahost/registry/ManagerRegistry.h"

namespace combat {

void SkillManager::Awake() {
    _instance = this;
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->skillsSlot().Set(this, *this);
    }
    ReadNumbers();
}

void SkillManager::ReadNumbers() {
    // While no table is found, read stays false and each lookup tries again; once it is true the
    // problems are not logged a second time. Numbers given to SetNumbers need read set, or the
    // next lookup replaces them.
    if (numbers_.read) {
        return;
    }
    luahost::ManagerRegistry* registry = luahost::ManagerRegistry::Find(scene());
    auto* lua = registry
                    ? registry->GetManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName)
                    : nullptr;
    numbers_ = ReadSkillNumbers(lua ? lua->state().Raw() : nullptr);
    for (const std::string& problem : numbers_.problems) {
        engine::Log::Error("SkillManager: " + problem);
    }
}

const SkillNumbers::Row* SkillManager::NumbersOf(int skillId) {
    ReadNumbers();
    auto it = numbers_.rows.find(skillId);
    return it == numbers_.rows.end() ? nullptr : &it->second;
}

const SkillNumbers::Row* SkillManager::Numbers(int id) {
    if (const SkillNumbers::Row* row = NumbersOf(id)) {
        return row;
    }
    engine::Log::Error("SkillManager: skill " + std::to_string(id) +
                       (numbers_.read ? " has no numbers in Skills.Table"
                                      : " has no numbers: the scripts hold no Skills.Table") +
                       "; it does nothing");
    return nullptr;
}

void SkillManager::OnDestroy() {
    // A newer manager may have taken _instance in its own Awake; it must keep it.
    if (_instance.Get() == this) {
        _instance.Reset();
    }
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->skillsSlot().Clear(this);
    }
}

void SkillManager::AddSkill(int skillId, int type, const std::string& name, int overlay,
                            int actualeffect, int unit, const std::string& tips) {
    // A repeat pick finds the old record and leaves its descriptive fields alone, Actualeffect
    // included; just Count and the effect below change.
    auto [it, added] = skillDic.try_emplace(skillId);
    Skill& skill = it->second;
    if (added) {
        skill.registration = ++registrations_;
        skill.Id = skillId;
        skill.Type = type;
        skill.Name = name;
        skill.Overlay = overlay;
        skill.Actualeffect = actualeffect;
        skill.Unit = unit;
        skill.Tips = tips;
    }
    // The argument decides here, not the stored Overlay: with 1 a Count of 2 becomes 3, with
    // another value it becomes 1.
    skill.Count = overlay == 1 ? skill.Count + 1 : 1;
    NoteSkillUse(*this, &SkillUses::picks,
                 "added " + std::to_string(skillId) + " (" + skill.Name + "), count " +
                     std::to_string(skill.Count));
    UpdateSkillInfo(skill);
    if (Player* hero = player.Get()) {
        if (skillId == Skill_Id_CaptainShield) {
            hero->AddBuffCaptainShield(true);
        } else if (skillId == Skill_Id_WoverineSerum) {
            hero->AddBuffWoverineSerum(true);
        }
    }
}

Skill* SkillManager::GetSkill(int skillId) {
    auto it = skillDic.find(skillId);
    return it == skillDic.end() ? nullptr : &it->second;
}

Skill* SkillManager::CheckAttackUseing(int skillId) {
    Skill* skill = GetSkill(skillId);
    return skill && skill->Actualeffect > 0 ? skill : nullptr;
}

int SkillManager::GetSkillActualeffect(int skillId) const {
    auto it = skillDic.find(skillId);
    return it == skillDic.end() ? 0 : it->second.Actualeffect;
}

int SkillManager::GetSkillCount(int skillId) const {
    auto it = skillDic.find(skillId);
    return it == skillDic.end() ? 0 : it->second.Count;
}

void SkillManager::UseOnceSkillActualeffect(int skillId) {
    auto it = skillDic.find(skillId);
    if (it == skillDic.end()) {
        return;
    }
    // From 2 the record stays with 1; from 1 it is erased, which ends pointers GetSkill gave out
    // for it.
    it->second.Actualeffect -= 1;
    if (it->second.Actualeffect <= 0) {
        skillDic.erase(it);
    }
}

void SkillManager::ReleaseSKill(int skillId) {
    Skill* skill = GetSkill(skillId);
    Player* hero = player.Get();
    if (skill && hero && skillId == Skill_Id_WoverineSerum) {
        // Heals the amount fixed at the last pick, whatever TotHP has become since.
        hero->AddHp(skill->_addHp);
    }
}

std::string SkillManager::GetPlayerHaveSkillIds() const {
    std::string ids;
    // AddSkill accepts other ids too, but they are not listed here and UpdateSkillInfo gives them
    // no effect.
    for (int id = 1; id <= 12; ++id) {
        if (skillDic.count(id)) {
            ids += std::to_string(id) + ",";
        }
    }
    return ids;
}

void SkillManager::UpdateSkillCDTime(float dTime) {
    for (int id = 1; id <= 12; ++id) {
        auto it = skillDic.find(id);
        if (it != skillDic.end()) {
            it->second.UpdateCDTime(dTime);
        }
    }
}

}  // namespace combat

namespace combat {

void SkillManager::UpdateSkillInfo(Skill& skill) {
    Player* hero = player.Get();
    if (!hero || skill.Id < 1 || skill.Id > 12) {
        return;
    }
    const SkillNumbers::Row* numbers = Numbers(skill.Id);
    if (!numbers) {
        return;
    }
    // The table's shares are in per cent.
    const double attack = numbers->attack / 100;
    const double hp = numbers->hp / 100;
    const double heal = numbers->heal / 100;
    const double baseAttack = hero->baseAttValue;
    const double baseHp = hero->baseHP;
    // Count scales the single addition: at 10 per cent of a base attack of 100, a stacking skill
    // passes 10 on its first pick and 20 on its second.
    const double count = skill.Count;
    switch (skill.Id) {
        case 1:
        case 2:
            skill._addAttack = attack * baseAttack * count;
            hero->AddAttack(skill._addAttack);
            break;
        case 3:
            skill._addAttack = attack * baseAttack * count;
            hero->AddExtraAtt(skill._addAttack);
            break;
        case 4:
        case 5:
            skill._addHp = hp * baseHp * count;
            hero->AddHpLimit(skill._addHp);
            break;
        case 6: {
            CombatServices* services = CombatServices::Of(*this);
            // Without a random source the draw is 99, so the heal comes just for a chance of 99 or
            // more.
            const int draw =
                services && services->random() ? services->random()->RangeInt(1, 100) : 99;
            if (draw <= numbers->chance) {
                skill._addHp = heal * hero->TotHP * count;
                hero->AddHp(skill._addHp);
            }
            break;
        }
        case 7:
            skill._addAttack = attack * hero->attackValue;
            hero->AddSkillGempower(skill._addAttack);
            break;
        case 8:
            skill._addAttack = attack * hero->attackValue;
            hero->AddSkillTelepathy(skill._addAttack);
            break;
        case 9:
            // Stores the size of a heal without giving it; ReleaseSKill pays it out later.
            skill._addHp = heal * hero->TotHP * count;
            hero->AddBuffWoverineSerum(true);
            break;
        case 10:
            hero->AddBuffCaptainShield(true);
            break;
        case 11: {
            // The monster power's shares were single-precision: kept so, for the same sums.
            skill._addAttack = static_cast<double>(static_cast<float>(attack)) * hero->attackValue;
            skill._addHp =
                -static_cast<double>(static_cast<float>(numbers->cost / 100)) * hero->TotHP;
            // The price cannot kill: with HP 80 and a cost of 100, _addHp becomes -79 and leaves 1
            // HP.
            if (hero->HP + skill._addHp <= 0) {
                skill._addHp = -(hero->HP - 1);
            }
            hero->AddSkillAddAttack(skill._addAttack);
            hero->AddHp(skill._addHp);
            hero->AddSkillPowerofMonster();
            break;
        }
        case 12:
            skill.CDTime = static_cast<float>(numbers->cooldown);
            skill.CDTimer = 0;
            // Unlike ids 7 and 8 this counts the temporary attack bonus, so an earlier
            // PowerofMonster raises it.
            skill._addAttack = attack * hero->GetBaseAttackVal();
            hero->AddSkillThorsHammer(skill._addAttack);
            break;
        default:
            break;
    }
}

}  // namespace combat
