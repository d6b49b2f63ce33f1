#pragma once
// The demo's combat scene with the skill parts at hand: the registry, the hero's skill
// and buff components, the effect copies under the monster manager and the floating
// texts.

#include <string>
#include <vector>

#include "CombatWorld.h"
#include "combat/EffectManager.h"
#include "combat/SkillManager.h"
#include "combat/player/PlayerBuffs.h"
#include "combat/player/PlayerSkills.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/TextMesh.h"

namespace combat::testing {

struct SkillWorld : CombatWorld {
    SkillWorld() { Frames(1); }  // the hero's first run sets his stats

    SkillManager& skills() { return dynamic_cast<SkillManager&>(*services->skills()); }
    SkillUses& uses() { return services->skillUses; }
    // Adds `id` as the scripts do; `overlay` 1 stacks.
    void Add(int id, int overlay = 0, int actualeffect = 0) {
        skills().AddSkill(id, 1, "skill " + std::to_string(id), overlay, actualeffect, 0, "");
    }
    // The live copies named `name` under the monster manager.
    std::vector<engine::GameObject*> Copies(const std::string& name) {
        std::vector<engine::GameObject*> found;
        for (engine::GameObject* child : monsters().gameObject().children()) {
            if (child->name() == name && child->activeSelf() && !child->IsDestroying()) {
                found.push_back(child);
            }
        }
        return found;
    }
    // The texts of the floating texts showing now, oldest first.
    std::vector<std::string> FloatTexts() {
        std::vector<std::string> texts;
        for (engine::GameObject* child : combat().effectManager->gameObject().children()) {
            if (child->activeSelf() && !child->IsDestroying()) {
                texts.push_back(child->GetComponent<engine::TextMesh>()->text);
            }
        }
        return texts;
    }
    engine::GameObject& counter() { return *hero().goSkillCount.Get(); }
    std::string CounterText() {
        return counter()
            .transform()
            .Find("HpText_Skill")
            ->gameObject()
            .GetComponent<engine::TextMesh>()
            ->text;
    }
    Buff_CaptainShield& shield() {
        return *hero().buff_CaptainShield->gameObject().GetComponent<Buff_CaptainShield>();
    }
    Buff_WoverineSerum& serum() {
        return *hero().buff_WoverineSerum->gameObject().GetComponent<Buff_WoverineSerum>();
    }
    Skill_Gempower& gempower() { return *hero().gameObject().GetComponent<Skill_Gempower>(); }
    Skill_Telepathy& telepathy() { return *hero().gameObject().GetComponent<Skill_Telepathy>(); }
    Skill_ThorsHammer& hammer() { return *hero().gameObject().GetComponent<Skill_ThorsHammer>(); }
};

}  // namespace combat::testing
