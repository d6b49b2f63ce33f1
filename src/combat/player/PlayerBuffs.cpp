#include "combat/player/PlayerBuffs.h"

#include "combat/SkillManager.h"
#include "combat/player/Player.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"

namespace combat {

Player* HeroOf(const engine::Component& buff) {
    for (engine::Transform* t = &buff.transform(); t; t = t->parent()) {
        if (auto* hero = t->gameObject().GetComponent<Player>()) {
            return hero;
        }
    }
    return nullptr;
}

engine::SkeletonAnimation* Buff_CaptainShield::Aura() {
    if (!skeletonAnimation) {
        skeletonAnimation = gameObject().GetComponent<engine::SkeletonAnimation>();
    }
    return skeletonAnimation.Get();
}

void Buff_CaptainShield::ShowAnimation(bool IsShow) {
    engine::SkeletonAnimation* aura = Aura();
    if (!aura) {
        return;
    }
    Player* hero = HeroOf(*this);
    if (IsShow) {
        aura->SetAnimation(1, "animation", true);
        TotCount = CurCount = 3;
        if (hero) {
            hero->UpdateSkillUseProgress(skillId, 3, 3);
        }
        aura->gameObject().SetActive(true);
    } else {
        if (hero) {
            hero->UpdateSkillUseProgress(skillId, 0, 0);
        }
        aura->gameObject().SetActive(false);
    }
}

bool Buff_CaptainShield::UseOnce() {
    SkillManager* skills = SkillManager::Instance();
    if (!skills || !skills->ExcDefenseBuff()) {
        return false;
    }
    CurCount -= 1;
    if (Player* hero = HeroOf(*this)) {
        hero->UpdateSkillUseProgress(skillId, TotCount, CurCount);
    }
    if (CurCount <= 0) {
        CloseBuff();
    }
    return true;
}

void Buff_CaptainShield::CloseBuff() {
    ShowAnimation(false);
    if (SkillManager* skills = SkillManager::Instance()) {
        skills->RemoveSkill(skillId);
    }
    SetEnabled(false);
}

engine::SkeletonAnimation* Buff_WoverineSerum::Aura() {
    if (!skeletonAnimation) {
        skeletonAnimation = gameObject().GetComponent<engine::SkeletonAnimation>();
    }
    return skeletonAnimation.Get();
}

void Buff_WoverineSerum::ShowAnimation(bool IsShow) {
    CDTimer = 30;
    engine::SkeletonAnimation* aura = Aura();
    if (!aura) {
        return;
    }
    if (IsShow) {
        aura->SetAnimation(1, "animation", true);
    } else {
        aura->ClearTracks();
    }
    aura->gameObject().SetActive(IsShow);
}

}  // namespace combat
