#pragma once
// The monster controllers: from its spawn until it removes itself, a monster walks to
// its place in the line of its side, attacks from the front place on its timer, takes
// the hero's strikes and skill projectiles, plays its death and destroys its object.
// The fox (Monster1), monkey (Monster2) and bird (Monster3) share one controller and
// differ in their animations and a few steps; the older variants (Monster1__ ...) keep
// an earlier set of rules on the same code.

#include "combat/monsters/MonsterBase.h"
#include "combat/monsters/MonsterKillBase.h"

namespace engine {
struct TrackEntry;
}

namespace combat {

class MonsterController : public MonsterBase {
public:
    bool WantsUpdate() const override { return true; }

    enum class CharacterState {
        None = 0,
        Idle = 1,
        Attack = 2,
        Death = 3,
        InJured = 4,
        Run = 5,
        Walk = 6
    };

    // What a kind is: its number and its animations by state.
    struct Kind {
        int number;
        const char* idle;
        const char* attack;
        const char* death;
        const char* injured;
        const char* run;
        const char* walk;
    };
    virtual const Kind& kind() const = 0;

    // Spacing of the line and the front place's distance from the hero.
    static constexpr float kFrontDistance = 1.2f;
    static constexpr float kSpacing = 1.5f;

    float autoAttTimer = 0;  // seconds since the monster last stopped attacking
    CharacterState previousState = CharacterState::None;  // the state last shown
    CharacterState currentState = CharacterState::None;   // the state wanted

    void Start() override;
    void Update() override;
    // The manager, or the scene's one when the template left the field unset.
    MonsterManager* Manager() const;
    // One frame toward its place: 0 waiting in line, 1 moved, 2 at the front, may attack.
    int FindPlayerPlace();
    virtual void HandleStateChanged();
    virtual void OnActionComplete(const engine::TrackEntry* entry);
    void RemoveEvent();
    void ExcTriggerEnter(engine::Collider2D* coll, bool isAttackArea) override;
    void BeAttackedHandle(RoleBase* beRB) override;
    void TakeStrike(RoleBase* beRB, int side) override;
    void BeSkillAttack(CollisionData* cd) override;

    const char* AnimationOf(CharacterState state) const;

protected:
    // Takes a touch of the hero's attack area: a skill's hit or his melee swing.
    void TakePlayerAttack(engine::Collider2D& coll);
    // Before the stats are set (the monkey finds its body here).
    virtual void SetUp() {}
    // Whether an animation can be started; false keeps previousState as it was.
    virtual bool CanAnimate() const { return true; }
    // The attack animation ended (the monkey drops its falling attack).
    virtual void OnAttackEnded() {}
    // A melee hit the monster survives.
    virtual void OnMeleeSurvived() {}
    // Subscribes OnActionComplete to the body skeleton; false without one.
    bool Listen();
    // Death or hurt after `damage`; true when it died.
    bool TakeHit(double damage);
    // Moves one frame toward `place`, at three times the speed when far from it.
    void StepToward(float place);
    // The hero's x, and whether this monster is on his left.
    float HeroX() const;

    uint64_t complete_listener_ = 0;
    engine::Ref<engine::SkeletonAnimation> listened_;
};

// The three kinds' numbers and animations.
extern const MonsterController::Kind kFoxKind;
extern const MonsterController::Kind kMonkeyKind;
extern const MonsterController::Kind kBirdKind;

// Copies the monkey's falling attack template under the monkey's parent, at the hero's
// x, and starts it.
void DropFallingAttack(const MonsterController& monkey, MonsterKillBase* original);

class Monster1 : public MonsterController {
public:
    const char* TypeName() const override { return "Monster1"; }
    const Kind& kind() const override { return kFoxKind; }
};

class Monster2 : public MonsterController {
public:
    const char* TypeName() const override { return "Monster2"; }
    const Kind& kind() const override { return kMonkeyKind; }

    engine::Ref<MonsterKillBase> monsterKill;  // the falling attack's template

protected:
    void SetUp() override;
    bool CanAnimate() const override;
    void OnAttackEnded() override;
    void OnMeleeSurvived() override;
};

class Monster3 : public MonsterController {
public:
    const char* TypeName() const override { return "Monster3"; }
    const Kind& kind() const override { return kBirdKind; }
};

}  // namespace combat
