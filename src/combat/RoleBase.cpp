/*
 * Gives a fighter its starting stats, lowers its HP on hits and shows the result over its head.
 * HurtSettlement changes the number alone, so a caller must run UpdateHp afterwards to redraw the
 * text and bar. The current level and the floating texts are reached through the scene's
 * CombatServices: without a fight there, stats are worked out for level 0 and texts are dropped.
 * Unset display parts are skipped.
 */
#include "combat/RoleBase.h"

#include <algorithm>

#include "combat/CombatServices.h"
#include "combat/EffectManager.h"
#include "combat/NumberText.h"
#include "combat/RoleRules.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace combat {

void RoleBase::InitRoleBaseInfo() {
    const CombatServices* services = CombatServices::Find(scene());
    const FightLevel* fight = services ? services->fight() : nullptr;
    // The braces fill RoleStats by position, so this order must follow its fields; two swapped
    // doubles would still compile.
    RoleStats s = StatsFor(MonsterType, fight ? fight->CurrentLevel() : 0,
                           {baseHP, TotHP, attackValue, baseAttValue});
    baseHP = s.baseHP;
    TotHP = s.TotHP;
    attackValue = s.attackValue;
    baseAttValue = s.baseAttValue;
    HP = TotHP;
}

bool RoleBase::HurtSettlement(double hurtVal) {
    // HP 10 hit for 2.5 is left at 7, and HP 2 hit for 5 at 0, which reports the death.
    HP = HpAfterHurt(HP, hurtVal);
    return HP <= 0;
}

void RoleBase::UpdateHp() {
    const bool alive = HP > 0;
    if (engine::TextMesh* text = hpTxt.Get()) {
        text->text = NumberText(HP);
        text->gameObject().SetActive(alive);
    }
    if (engine::SpriteRenderer* bar = hpSpr.Get()) {
        // Capped at 1 so that HP above TotHP cannot widen the bar past kBarWidth: 50 of 100 gives
        // 0.75, 150 of 100 stays at 1.5.
        const float r = std::min(static_cast<float>(HP / TotHP), 1.0f);
        bar->size = {kBarWidth * r, kBarHeight};
        bar->gameObject().SetActive(alive);
    }
    if (engine::Transform* background = hpSprBG.Get()) {
        background->gameObject().SetActive(alive);
    }
}

void RoleBase::ShowHurtText(const std::string& str, bool) {
    // The hero's MonsterType is below 0.
    ShowFloatText(str, MonsterType < 0 ? FloatKind::Taken : FloatKind::Dealt);
}

void RoleBase::ShowAddHpText(const std::string& str) {
    ShowFloatText(str, FloatKind::Healed);
}

void RoleBase::ShowFloatText(const std::string& str, FloatKind kind) {
    const CombatServices* services = CombatServices::Find(scene());
    const FightLevel* fight = services ? services->fight() : nullptr;
    if (EffectManager* effects = fight ? fight->Effects() : nullptr) {
        effects->ShowFloatTxt(str, LocalX(), kind);
    }
}

void RoleBase::PlayHitAnim() {
    engine::SkeletonAnimation* spark = hitAnimation.Get();
    if (!spark) {
        return;
    }
    spark->gameObject().SetActive(true);
    if (!spark->state()) {
        return;
    }
    spark->ClearTracks();
    spark->SetAnimation(1, "animation", false);
}

void RoleBase::SetFlip(float horizontal) {
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    if (horizontal == 0 || !body) {
        return;
    }
    // The art faces left as authored (+1); anything below 0 mirrors it.
    body->SetFlipX(horizontal < 0);
}

void RoleBase::ShowShadow(bool isShow) {
    if (engine::GameObject* s = shadow.Get()) {
        s->SetActive(isShow);
    }
}

void RoleBase::AddSkillAddAttack(double val) {
    skillAddAttackVal = SkillBonusAfterAdd(skillAddAttackVal, val);
}

void RoleBase::ExcTriggerEnter(engine::Collider2D*, bool) {}
void RoleBase::ExcTriggerExit(engine::Collider2D*, bool) {}
void RoleBase::ExcTriggerStay(engine::Collider2D*, bool) {}
void RoleBase::BeAttackedHandle(RoleBase*) {}

// Drops the side and calls the virtual BeAttackedHandle, so a role that overrides just that one
// still gets the strike.
void RoleBase::TakeStrike(RoleBase* striker, int) {
    BeAttackedHandle(striker);
}

}  // namespace combat
