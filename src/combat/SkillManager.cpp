#include "combat/SkillManager.h"

#include "combat/CombatServices.h"
#include "combat/player/Player.h"
#include "combat/skills/SkillLog.h"

namespace combat {

void SkillManager::Awake() {
    _instance = this;
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->skillsSlot().Set(this, *this);
    }
}

void SkillManager::OnDestroy() {
    if (_instance.Get() == this) {
        _instance.Reset();
    }
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->skillsSlot().Clear(this);
    }
}

void SkillManager::AddSkill(int skillId, int type, const std::string& name, int overlay,
                            int actualeffect, int unit, const std::string& tips) {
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
    it->second.Actualeffect -= 1;
    if (it->second.Actualeffect <= 0) {
        skillDic.erase(it);
    }
}

void SkillManager::ReleaseSKill(int skillId) {
    Skill* skill = GetSkill(skillId);
    Player* hero = player.Get();
    if (skill && hero && skillId == Skill_Id_WoverineSerum) {
        hero->AddHp(skill->_addHp);
    }
}

std::string SkillManager::GetPlayerHaveSkillIds() const {
    std::string ids;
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
    if (!hero) {
        return;
    }
    const double baseAttack = hero->baseAttValue;
    const double baseHp = hero->baseHP;
    const double count = skill.Count;
    switch (skill.Id) {
        case 1:
            skill._addAttack = 0.1 * baseAttack * count;
            hero->AddAttack(skill._addAttack);
            break;
        case 2:
            skill._addAttack = 0.3 * baseAttack * count;
            hero->AddAttack(skill._addAttack);
            break;
        case 3:
            skill._addAttack = 0.08 * baseAttack * count;
            hero->AddExtraAtt(skill._addAttack);
            break;
        case 4:
            skill._addHp = 0.15 * baseHp * count;
            hero->AddHpLimit(skill._addHp);
            break;
        case 5:
            skill._addHp = 0.3 * baseHp * count;
            hero->AddHpLimit(skill._addHp);
            break;
        case 6: {
            CombatServices* services = CombatServices::Of(*this);
            const int draw =
                services && services->random() ? services->random()->RangeInt(1, 100) : 99;
            if (draw <= 15) {
                skill._addHp = 0.1 * hero->TotHP * count;
                hero->AddHp(skill._addHp);
            }
            break;
        }
        case 7:
            skill._addAttack = 0.5 * hero->attackValue;
            hero->AddSkillGempower(skill._addAttack);
            break;
        case 8:
            skill._addAttack = hero->attackValue;
            hero->AddSkillTelepathy(skill._addAttack);
            break;
        case 9:
            skill._addHp = 0.05 * hero->TotHP * count;
            hero->AddBuffWoverineSerum(true);
            break;
        case 10:
            hero->AddBuffCaptainShield(true);
            break;
        case 11: {
            skill._addAttack = static_cast<double>(0.3f) * hero->attackValue;
            skill._addHp = -static_cast<double>(0.15f) * hero->TotHP;
            if (hero->HP + skill._addHp <= 0) {
                skill._addHp = -(hero->HP - 1);
            }
            hero->AddSkillAddAttack(skill._addAttack);
            hero->AddHp(skill._addHp);
            hero->AddSkillPowerofMonster();
            break;
        }
        case 12:
            skill.CDTime = 30;
            skill.CDTimer = 0;
            skill._addAttack = hero->GetBaseAttackVal();
            hero->AddSkillThorsHammer(skill._addAttack);
            break;
        default:
            break;
    }
}

}  // namespace combat
