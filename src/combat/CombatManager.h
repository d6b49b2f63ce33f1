#pragma once
// The owner of one fight: the current level, the pause flag, the sound, music and
// vibration switches, the pause and rewards between levels, the checkpoint kept in the
// stored preferences after every level, restarts from it, revival, the rewards the
// scripts' panels hand over, and sound and camera shake for the combat code.

#include "combat/FightFlags.h"
#include "combat/FightParts.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace combat {

class EffectManager;
class Player;
class ShakeCamera;

// Announces the level, the best level and the monsters left on the fight's events; the
// HUD shows them. Listens for kills (the camera shake) and landed strikes (their sound).
class CombatManager : public engine::Component, public FightFlags, public FightLevel {
public:
    const char* TypeName() const override { return "CombatManager"; }
    bool WantsUpdate() const override { return false; }

    static inline engine::Ref<CombatManager> _instance;
    static CombatManager* Instance() { return _instance.Get(); }

    engine::Ref<EffectManager> effectManager;  // floating texts
    engine::Ref<Player> player;                // the hero
    engine::Ref<combat::ShakeCamera> shakeCamera;
    int curLevel = 0;     // 0 before the first level
    int monsterLeft = 8;  // for the scripts
    int bestLevel = 0;    // loaded when first run

    static constexpr int kSkillIds = 12;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetGameSuspend(bool IsSuspend);
    // Records and announces the current level, pauses for 3 s, then the level's rewards.
    void UpdateCurLevel();
    void UpdateMonsterLeft();
    void UpdateBsetRecord(int max);
    void RecordLevel();
    void StorageLevelInfo();
    void StorageSkillsInfo();
    void ClearStorageSkillsInfo();
    // The level a restart resumes from (the stored node, back to a checkpoint).
    int GetCurBackLevel();
    void ReStart() override;
    void Resurrection();
    void HandleAnswer(int answerId, int rewardType, int rewardValue);
    void SetPlayerHP(int hp);
    void SetPlayerTotHP(int hp);
    void ShakeCamera();
    void SetUseVibrate(bool isUse) { IsUseVibrate = isUse; }
    void SetUseSound(bool isUse);
    void SetUseMusic(bool isUse);
    // Plays the fight's sound named by the number ("1" swing, "2" hurt, ...).
    void PlaySound(int type);

    // The skill a level divisible by 5 offers.
    int OfferedSkill();

    int CurrentLevel() const override { return curLevel; }
    EffectManager* Effects() const override;
    RoleBase* Hero() const override;
    int AdvanceLevel() override;

private:
    engine::Task BetweenLevels(float seconds);
};

}  // namespace combat
