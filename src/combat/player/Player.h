#pragma once
// The hero. A tap on a side (or the A / D key) is an operation: a swing toward the
// nearest monster on that side with a short hop, the next step of a four-step combo
// queued while a swing runs, or, with that side empty and monsters behind, a dodge away
// facing them. Also takes the monsters' hits, carries the skill and buff components,
// switches skins, and exposes the hooks through which rewards change HP and attack.

#include <string>
#include <vector>

#include "combat/RoleBase.h"
#include "combat/player/PlayerBuffs.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"

namespace engine {
struct TrackEntry;
}

namespace combat {

class CollisionHandle;
class MapController;
class Skill_Gempower;
class Skill_Telepathy;
class Skill_ThorsHammer;
class Buff_CaptainShield;
class Buff_WoverineSerum;

class Player : public RoleBase, public BuffHolder {
public:
    const char* TypeName() const override { return "Player"; }
    bool WantsUpdate() const override { return true; }

    enum class CharacterState {
        None = 0,
        Idle = 1,
        Attack1 = 2,
        Attack2 = 3,
        Attack3 = 4,
        Attack4 = 5,
        Death = 6,
        Dodge = 7,
        InJured = 8,
    };
    // The animation of a state, the axe column while `axe`; empty for None.
    static const char* AnimationOf(CharacterState state, bool axe);
    static bool IsAttackState(CharacterState state) {
        return state >= CharacterState::Attack1 && state <= CharacterState::Attack4;
    }

    // A hop needs this much time since the last one.
    static constexpr float kHopCooldown = 0.2f;
    static constexpr float kHopSeconds = 0.1f;
    // After a revive, monsters already at him cannot hurt him for this long (seconds of
    // running fight), so the player has time to strike back.
    static constexpr float kReviveGuardSeconds = 2;
    static constexpr float kHurtFlashSeconds = 0.25f;
    static constexpr float kGuardBlinksPerSecond = 4;
    // A tap on the empty side dodges away only from a monster this near (its line's
    // first two places); from a wave farther off, running away helps nothing, and
    // repeated taps would carry him off screen with the wave behind him.
    static constexpr float kDodgeThreat = 3;

    bool IsMoveing = false;    // declared, not used
    float operCDTimer = 0.5f;  // seconds since the last hop, by physics steps
    CharacterState previousState = CharacterState::None;
    CharacterState currentState = CharacterState::None;
    engine::Ref<MapController> mapController;
    engine::Vector2 input;     // the two input axes, sampled each frame
    engine::Vector3 velocity;  // declared, not used
    std::string XAxis = "Horizontal";
    std::string YAxis = "Vertical";
    int previousDirection = 1;  // of the last executed operation: 1 left, 2 right
    int curDirection = 1;
    int curAttackIdx = 1;                          // the next combo step, 1 to 4
    engine::Ref<engine::GameObject> goSkillCount;  // "HpText_Skill" and "hp_Skill" inside
    engine::Ref<engine::Transform> buff_WoverineSerum;
    engine::Ref<engine::Transform> buff_CaptainShield;
    engine::Ref<engine::SkeletonAnimation> skill_Gempower_Anim;
    engine::Ref<engine::SkeletonAnimation> skill_Telepathy_Anim;
    engine::Ref<engine::SkeletonAnimation> skill_PowerofMonster_Anim;
    engine::Ref<engine::SkeletonAnimation> skill_ThorsHammer_Anim;
    engine::Ref<Skill_Gempower> skill_Gempower;  // found on this object on first use
    engine::Ref<Skill_Telepathy> skill_Telepathy;
    engine::Ref<Skill_ThorsHammer> skill_ThorsHammer;
    std::vector<int> operationList;  // the combo queue: at most one captured step
    float reviveGuardTimer = 0;      // seconds of revive protection left

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // The manager, or the scene's one when the template left the field unset.
    MonsterManager* Manager() const;
    int StrikeSide() const override { return curDirection; }

    virtual void OnOperation(int type);
    void ExcOperAction(int type, bool IsDodge);
    void MovePlayer(bool isLeft);
    void MoveEnd() {}
    void HandleStateChanged();
    virtual void OnActionComplete(const engine::TrackEntry* entry);

    void ExcTriggerEnter(engine::Collider2D* coll, bool isAttackArea) override;
    void ExcTriggerExit(engine::Collider2D*, bool) override {}
    using RoleBase::BeAttackedHandle;
    // A monster's hit, given the monster's attack-area handle.
    void BeAttackedHandle(CollisionHandle* CH);
    bool CheckDefenseCountBuff();
    // Strikes the nearest monster behind the hero.
    void BackAttack();

    void Resurrection();
    void ReStart();
    void ResetBuff();
    void SetSkinName(int type);
    void ChangeArms(bool isUse);
    void AddHp(double addHp);
    void AddHpLimit(double addHpLimit);
    void AddAttack(double addAttVal);
    void AddExtraAtt(double extraAtt);
    void UpdateSkillUseProgress(int skillId, int totCount, int curCount) override;

    void AddBuffWoverineSerum(bool IsShow);
    void AddBuffCaptainShield(bool IsShow);
    void AddSkillGempower(double attVal);
    void AddSkillTelepathy(double attVal);
    void AddSkillThorsHammer(double attVal);
    void AddSkillPowerofMonster() { SetSkinName(1); }
    bool CheckSkill_Gempower();
    bool CheckSkill_Telepathy();
    void ReleaseSkillGempower();
    void ReleaseSkillTelepathy();
    void ReleaseSkillThorsHammer();

protected:
    // Whether a hop waits for the cooldown (the older hero has none).
    virtual bool UsesHopCooldown() const { return true; }
    void AdvanceCombo() { curAttackIdx = curAttackIdx >= 4 ? 1 : curAttackIdx + 1; }
    void ShowPowerAura(bool show);
    Skill_Gempower* GempowerSkill();
    Skill_Telepathy* TelepathySkill();
    Skill_ThorsHammer* ThorsHammerSkill();
    // The skill components' side for a cast: true when striking right.
    bool CastsRight() const { return curDirection != 1; }
    // Whether a tap in the middle of that half of the screen would reach the fight's tap
    // area (no panel over it); keys follow the same rule as taps.
    bool KeyReachesFight(int direction) const;
    // A short red tint of the body when a hit lands.
    void FlashHurt();
    // The body's shimmer while the revive guard lasts, plain once it is over.
    void ShowReviveGuard();

private:
    engine::TweenId hop_tween_ = engine::kNoTween;  // the running hop, if any
    engine::TweenId flash_tween_ = engine::kNoTween;
    uint64_t complete_listener_ = 0;
    engine::Ref<engine::SkeletonAnimation> listened_;
};

}  // namespace combat
