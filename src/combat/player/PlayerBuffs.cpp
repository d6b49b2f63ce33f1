/*
 * Runs the two passive buffs: a shield that spends a counted number of cancelled hits, and a serum
 * that heals in timed bursts. Both look up their numbers by skillId in the registry CombatServices
 * finds, and do nothing useful without a row there. The shield is driven by calls:
 * ShowAnimation(true) fills the count, and UseOnce spends it until CloseBuff. The serum runs on
 * its own Update, and its heals go through the registry's ReleaseSKill rather than straight to the
 * hero.
 */
#include "combat/player/PlayerBuffs.h"

#include "combat/CombatServices.h"
#include "combat/NumberText.h"
#include "combat/skills/SkillLog.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace combat {

// Climbs from the buff's own object through its parents, so a buff may sit at any depth below the
// hero. Null when none of them holds a BuffHolder, so callers must check.
BuffHolder* HeroOf(const engine::Component& buff) {
    for (engine::Transform* t = &buff.transform(); t; t = t->parent()) {
        if (auto* hero = t->gameObject().GetComponent<BuffHolder>()) {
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

int Buff_CaptainShield::Hits() {
    SkillRecords* skills = CombatServices::SkillsOf(*this);
    const SkillNumbers::Row* numbers = skills ? skills->NumbersOf(skillId) : nullptr;
    return numbers ? static_cast<int>(numbers->hits) : 0;
}

void Buff_CaptainShield::ShowAnimation(bool IsShow) {
    const int hits = IsShow ? Hits() : 0;
    // The nested call passes false, which skips this branch, so it goes one level deep and no
    // further.
    if (IsShow && hits <= 0) {
        // Nothing to cancel: a shield left on would block every hit.
        ShowAnimation(false);
        SetEnabled(false);
        return;
    }
    engine::SkeletonAnimation* aura = Aura();
    if (!aura) {
        return;
    }
    BuffHolder* hero = HeroOf(*this);
    if (IsShow) {
        aura->SetAnimation(1, "animation", true);
        TotCount = CurCount = hits;
        if (hero) {
            hero->UpdateSkillUseProgress(skillId, hits, hits);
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
    SkillRecords* skills = CombatServices::SkillsOf(*this);
    if (!skills || !skills->ExcDefenseBuff()) {
        return false;
    }
    CurCount -= 1;
    NoteSkillUse(*this, &SkillUses::shieldUses,
                 "the shield cancels a hit, " + std::to_string(CurCount < 0 ? 0 : CurCount) +
                     " of " + std::to_string(TotCount) + " left");
    if (BuffHolder* hero = HeroOf(*this)) {
        hero->UpdateSkillUseProgress(skillId, TotCount, CurCount);
    }
    // The last hit still returns true. With TotCount 3 the counter shows 2, 1, 0, and at 0
    // CloseBuff clears it to 0 of 0, removes the skill from the registry and disables the
    // component.
    if (CurCount <= 0) {
        CloseBuff();
    }
    return true;
}

void Buff_CaptainShield::CloseBuff() {
    ShowAnimation(false);
    if (SkillRecords* skills = CombatServices::SkillsOf(*this)) {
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

bool Buff_WoverineSerum::TakeNumbers() {
    SkillRecords* skills = CombatServices::SkillsOf(*this);
    const SkillNumbers::Row* numbers = skills ? skills->NumbersOf(skillId) : nullptr;
    // Less than one whole heal counts as having no numbers; the zero stored here makes Update ask
    // the table again each frame. Fractions are dropped further down, so 2.9 heals give 2.
    if (!numbers || numbers->heals < 1) {
        healsPerBurst_ = 0;
        return false;
    }
    waitInterval_ = static_cast<float>(numbers->cooldown);
    healsPerBurst_ = static_cast<int>(numbers->heals);
    // A running burst keeps kBurstInterval on display; Update puts the wait back when the burst
    // ends.
    if (!bursting_) {
        CDTimeInterval = waitInterval_;
    }
    return true;
}

void Buff_WoverineSerum::ShowAnimation(bool IsShow) {
    const bool numbers = TakeNumbers();
    CDTimer = waitInterval_;
    if (IsShow && !numbers) {
        ShowAnimation(false);
        SetEnabled(false);
        return;
    }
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

void Buff_WoverineSerum::Update() {
    if (healsPerBurst_ <= 0 && !TakeNumbers()) {
        return;
    }
    const float dt = scene().time().deltaTime;
    // Keeps counting during a burst, because the wait is measured from start to start. With a wait
    // of 10 and 3 heals, the heals fall at about 0, 1 and 2 seconds and the next burst at 10.
    CDTimer += dt;
    if (!bursting_) {
        if (CDTimer >= waitInterval_) {
            Heal();
            CDReleaseTimer = 0;
            CDTimer = 0;
            bursting_ = true;
            CDTimeInterval = kBurstInterval;
            buffCount = 1;
            MoveTo(-2);
        }
        return;
    }
    CDReleaseTimer += dt;
    if (CDReleaseTimer >= kHealSpacing) {
        Heal();
        CDReleaseTimer = 0;
        buffCount += 1;
    }
    // buffCount already includes the heal that opened the burst, so a table count of 1 ends it on
    // the next frame, before a second heal falls due.
    if (buffCount >= healsPerBurst_) {
        bursting_ = false;
        CDTimeInterval = waitInterval_;
        buffCount = 0;
        MoveTo(2);
    }
}

void Buff_WoverineSerum::Heal() {
    SkillRecords* skills = CombatServices::SkillsOf(*this);
    if (!skills) {
        return;
    }
    // The record serves only the log and the use count. buffCount is raised after Heal returns,
    // hence the + 1 that numbers the heals from 1.
    if (const Skill* record = skills->GetSkill(skillId)) {
        NoteSkillUse(*this, &SkillUses::heals,
                     NumberText("serum heal ", buffCount + 1) + NumberText(": +", record->_addHp));
    }
    skills->ReleaseSKill(skillId);
}

void Buff_WoverineSerum::MoveTo(float depth) {
    transform().SetLocalPosition({0, 0, depth});
}

}  // namespace combat
