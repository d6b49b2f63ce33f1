/*
 * Runs the course of a fight from level to level. AdvanceLevel and ReStart both set curLevel and
 * then go through UpdateCurLevel, which saves progress, announces the level, pauses the fight and
 * starts the BetweenLevels task; that task lifts the pause and hands out rewards through the HUD.
 * Preferences, skill records, HUD and monsters are reached through CombatServices, and steps whose
 * service is absent are skipped. The saves read live state, so the level, hero and skill records
 * must be up to date before UpdateCurLevel is called.
 */
#include "combat/CombatManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/CombatServices.h"
#include "combat/EffectManager.h"
#include "combat/LevelRules.h"
#include "combat/RoleRules.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/player/Player.h"
#include "combat/scenery/ShakeCamera.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace combat {
namespace {

constexpr float kBetweenLevelsSeconds = 3;
constexpr int kGempowerId = 7;
constexpr int kCaptainShieldId = 10;
constexpr int kPowerofMonsterId = 11;

std::string SkillKey(int id) {
    return "Skill" + std::to_string(id);
}

}  // namespace

void CombatManager::Awake() {
    // Set before the services are looked up, so Instance() works even in a scene without them; the
    // fight slot and the listeners then stay unset.
    _instance = this;
    CombatServices* services = CombatServices::Find(scene());
    if (!services) {
        return;
    }
    services->fightSlot().Set(this, *this);
    FightEvents& events = services->events();
    events.Listen<MonsterRemoved>(this, [this](const MonsterRemoved&) { ShakeCamera(); });
    // Skill hits make no sound here; other hits play sound 4 when armed and 2 when not.
    events.Listen<HitLanded>(this, [this](const HitLanded& hit) {
        if (!hit.bySkill) {
            PlaySound(hit.armed ? 4 : 2);
        }
    });
}

void CombatManager::OnDestroy() {
    // Another manager may have replaced this one in its own Awake; only the current holder clears
    // the reference.
    if (_instance.Get() == this) {
        _instance.Reset();
    }
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->fightSlot().Clear(this);
    }
}

EffectManager* CombatManager::Effects() const {
    return effectManager.Get();
}

RoleBase* CombatManager::Hero() const {
    return player.Get();
}

int CombatManager::AdvanceLevel() {
    // Raised before UpdateCurLevel, which saves and announces curLevel as it stands; the first
    // call turns 0 into level 1.
    curLevel += 1;
    UpdateCurLevel();
    return curLevel;
}

void CombatManager::Start() {
    CombatServices* services = CombatServices::Of(*this);
    if (services && services->prefs()) {
        bestLevel = services->prefs()->GetInt("BsetRecord", 0);
    }
    // The skeletons of the fight's monsters and effects are read now, while the fight
    // loads, rather than in the frame the first of a kind appears.
    if (auto* animation = scene().Service<engine::AnimationSystem>()) {
        // Climbs to the topmost parent, so that the preload starts from the whole hierarchy this
        // manager belongs to and not just its own branch.
        const engine::GameObject* root = &gameObject();
        while (root->parent()) {
            root = root->parent();
        }
        animation->Preload(*root);
    }
    if (!player) {
        engine::Log::Error("CombatManager on " + gameObject().name() +
                           ": no hero (field 'player')");
    }
}

void CombatManager::SetGameSuspend(bool IsSuspend) {
    // While the guide runs, a request to resume is overridden and the fight stays paused.
    IsGameSuspend = IsGuideIng ? true : IsSuspend;
}

void CombatManager::UpdateCurLevel() {
    // Must come before StorageLevelInfo: both write CurLevel, and the later write has to win. At
    // level 6 this call stores 5 in CurLevel and CurLevelNode, then StorageLevelInfo sets CurLevel
    // to 6 and leaves the node at 5.
    RecordLevel();
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->events().Publish(LevelChanged{curLevel});
    }
    UpdateBsetRecord(curLevel);
    StorageLevelInfo();
    // The pause is set before the task starts; BetweenLevels lifts it after the wait unless the
    // guide holds it.
    SetGameSuspend(true);
    StartTask(BetweenLevels(kBetweenLevelsSeconds));
    engine::Log::Info(
        "----------------------------UpdateCurLevelUpdateCurLevelUpdateCurLevelUpdateCurLevel");
}

int CombatManager::OfferedSkill() {
    // A draw from 1 up to (not including) 2: PowerofMonster below 2, else CaptainShield.
    CombatServices* services = CombatServices::Of(*this);
    const int draw = services && services->random() ? services->random()->RangeInt(1, 2) : 1;
    return draw < 2 ? kPowerofMonsterId : kCaptainShieldId;
}

engine::Task CombatManager::BetweenLevels(float seconds) {
    co_await engine::WaitSeconds{seconds};
    // Read after the wait, so the rewards match the level that is current when the pause ends.
    const int level = curLevel;
    CombatServices* services = CombatServices::Find(scene());
    FightHud* hud = services ? services->hud() : nullptr;
    SkillRecords* skills = services ? services->skills() : nullptr;
    // An open guide panel keeps the fight paused; with no HUD there is no panel to wait for, so
    // the fight resumes.
    if (!hud || !hud->IsOpenGuidPanele()) {
        SetGameSuspend(false);
    }
    if (hud) {
        switch (RewardFor(level)) {
            case LevelReward::SkillOffer:
                hud->GiveSkill(OfferedSkill());
                break;
            case LevelReward::SkillDrop:
                hud->OpenSkillDrop();
                break;
            case LevelReward::Answer:
                hud->OpenAnswer();
                break;
            case LevelReward::None:
                break;
        }
        // Checked apart from the switch, so one level can bring both a reward and a weapon.
        if (GivesWeapon(level)) {
            hud->GiftWeapon();
        }
    }
    if (skills) {
        skills->UseOnceSkillActualeffect(kGempowerId);
        skills->UseOnceSkillActualeffect(kPowerofMonsterId);
        // Read after the use above, so the check sees what this level's use has left. At 0 or
        // below the effect is over, and the hero gets skin 0 back and loses the temporary attack
        // bonus.
        if (skills->GetSkillActualeffect(kPowerofMonsterId) <= 0) {
            if (Player* hero = player.Get()) {
                hero->SetSkinName(0);
                hero->skillAddAttackVal = 0;
            }
        }
    }
    // Also ends another between-levels step still waiting on this manager, so that it cannot hand
    // out rewards a second time.
    StopAllTasks();
}

void CombatManager::UpdateMonsterLeft() {
    if (CombatServices* services = CombatServices::Find(scene())) {
        // The static count may drop below zero; listeners then get 0, so -2 is announced as 0.
        services->events().Publish(
            MonstersLeftChanged{std::max(MonsterManager::curMonstersTotNum, 0)});
    }
}

void CombatManager::UpdateBsetRecord(int max) {
    // Only a strictly higher level counts: with a best of 12, reaching 12 again announces nothing,
    // while 13 does.
    if (max > bestLevel) {
        bestLevel = max;
        if (CombatServices* services = CombatServices::Find(scene())) {
            services->events().Publish(BestLevelChanged{max});
        }
    }
}

void CombatManager::RecordLevel() {
    CombatServices* services = CombatServices::Of(*this);
    if (!services || !services->prefs()) {
        return;
    }
    engine::Prefs& prefs = *services->prefs();
    prefs.SetInt("CurLevel", curLevel - 1);
    // The node is what GetCurBackLevel reads on a restart. It holds the level before the current
    // one.
    prefs.SetInt("CurLevelNode", curLevel - 1);
    prefs.SetInt("IsGamePlaying", 1);
}

void CombatManager::StorageLevelInfo() {
    CombatServices* services = CombatServices::Of(*this);
    if (!services || !services->prefs()) {
        return;
    }
    engine::Prefs& prefs = *services->prefs();
    prefs.SetInt("CurLevel", curLevel);
    StorageSkillsInfo();
    if (const Player* hero = player.Get()) {
        // The preferences keep whole numbers, so the fraction is dropped: 87.9 hit points are
        // stored as 87.
        prefs.SetInt("CurLevelHP", static_cast<int>(std::trunc(hero->HP)));
        prefs.SetInt("CurLevelTotHP", static_cast<int>(std::trunc(hero->TotHP)));
    }
}

void CombatManager::StorageSkillsInfo() {
    CombatServices* services = CombatServices::Of(*this);
    SkillRecords* skills = services ? services->skills() : nullptr;
    // Non-null skills imply non-null services, which is why services is not tested again before
    // its use here.
    if (!skills || !services->prefs()) {
        return;
    }
    for (int id = 1; id <= kSkillIds; ++id) {
        // Ids run from 1 to 12, and each key is written even when its count is 0, so an older
        // count cannot linger.
        services->prefs()->SetInt(SkillKey(id), skills->GetSkillCount(id));
    }
}

void CombatManager::ClearStorageSkillsInfo() {
    CombatServices* services = CombatServices::Of(*this);
    SkillRecords* skills = services ? services->skills() : nullptr;
    if (!skills || !services->prefs()) {
        return;
    }
    for (int id = 1; id <= kSkillIds; ++id) {
        if (skills->GetSkill(id)) {
            services->prefs()->DeleteKey(SkillKey(id));
        }
    }
}

// Besides answering the level, this marks the monster manager as beginning a level, so it is not a
// plain query. Without a stored node the checkpoint is worked out from 0.
int CombatManager::GetCurBackLevel() {
    CombatServices* services = CombatServices::Of(*this);
    const int node =
        services && services->prefs() ? services->prefs()->GetInt("CurLevelNode", 0) : 0;
    if (MonsterManager* monsters = services ? services->monsters() : nullptr) {
        monsters->IsBeginLevel = true;
    }
    return CheckpointLevel(node);
}

void CombatManager::ReStart() {
    // A restart starts the fight afresh: the step between levels of a level begun just
    // before it would end the restarted level's pause early and stop its own step.
    StopAllTasks();
    if (Player* hero = player.Get()) {
        hero->ReStart();
    }
    // The node must be read before UpdateCurLevel below, since RecordLevel overwrites it with the
    // new level minus one.
    curLevel = GetCurBackLevel();
    CombatServices* services = CombatServices::Find(scene());
    if (MonsterManager* monsters = services ? services->monsters() : nullptr) {
        monsters->ResetData();
    }
    // Follows the monster reset, because it announces the static monster count as it stands at
    // this moment.
    UpdateMonsterLeft();
    if (SkillRecords* skills = services ? services->skills() : nullptr) {
        skills->ResetData();
    }
    ClearStorageSkillsInfo();
    // Comes last because it saves the hero's hit points and the skill counts, which must already
    // be the reset ones. It also writes the twelve skill keys again after the clearing above.
    UpdateCurLevel();
}

void CombatManager::Resurrection() {
    if (Player* hero = player.Get()) {
        hero->Resurrection();
    }
}

void CombatManager::HandleAnswer(int answerId, int rewardType, int rewardValue) {
    (void)answerId;
    Player* hero = player.Get();
    // Types 1, 2 and 5 use this share of the hero's attack or current hit points. Type 3 passes
    // rewardValue on unchanged as the skill, and type 4 ignores it.
    const double p = RewardShare(rewardValue);
    switch (rewardType) {
        case 1:
            if (hero) {
                hero->AddAttack(RoundHalfEven(hero->GetBaseAttackVal() * p));
            }
            break;
        case 2:
            if (hero) {
                hero->AddHp(RoundHalfEven(hero->HP * p));
            }
            break;
        case 3:
            if (CombatServices* services = CombatServices::Find(scene())) {
                if (FightHud* hud = services->hud()) {
                    hud->OnLuaAddSkill(rewardValue);
                }
            }
            break;
        case 4:
            if (hero) {
                hero->ChangeArms(true);
            }
            break;
        case 5:
            if (hero) {
                hero->AddHpLimit(RoundHalfEven(hero->HP * p));
            }
            break;
        default:
            break;
    }
}

void CombatManager::SetPlayerHP(int hp) {
    if (Player* hero = player.Get()) {
        hero->HP = hp;
    }
}

void CombatManager::SetPlayerTotHP(int hp) {
    if (Player* hero = player.Get()) {
        hero->TotHP = hp;
    }
}

void CombatManager::ShakeCamera() {
    // The type needs its namespace here, because inside the class the plain name means this
    // method.
    combat::ShakeCamera* shake = shakeCamera.Get();
    if (!shake) {
        return;
    }
    const Player* hero = player.Get();
    // The side is set before the component is enabled, so it is in place when the shake starts.
    // Without a hero it is false.
    shake->IsLeft = hero && hero->previousDirection == 1;
    shake->SetEnabled(true);
}

void CombatManager::SetUseSound(bool isUse) {
    CombatServices* services = CombatServices::Of(*this);
    // The callback itself is tested too, since the services can exist without one having been
    // provided.
    if (services && services->parts().setUseSound) {
        services->parts().setUseSound(isUse);
    }
}

void CombatManager::SetUseMusic(bool isUse) {
    CombatServices* services = CombatServices::Of(*this);
    if (services && services->parts().setUseMusic) {
        services->parts().setUseMusic(isUse);
    }
}

void CombatManager::PlaySound(int type) {
    if (const CombatServices* services = CombatServices::Find(scene())) {
        services->PlaySound(type);
    }
}

}  // namespace combat
