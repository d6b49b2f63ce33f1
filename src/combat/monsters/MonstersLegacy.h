#pragma once
// The older monster controllers, kept selectable in templates: every frame they walk
// (spacing 2) and attack whenever their timer runs out, wherever they stand; they
// restart their animation on each state change, always clearing the tracks, and skip
// that while the fight is paused.

#include <string>

#include "combat/monsters/Monsters.h"

namespace combat {

class LegacyMonster : public MonsterController {
public:
    static constexpr float kLegacySpacing = 2;

    void Start() override;
    void Update() override;
    // One frame toward the place in line (no result).
    void FindPlayer() override;
    void HandleStateChanged() override;
    void OnActionComplete(const engine::TrackEntry* entry) override;
    void ExcTriggerEnter(engine::Collider2D* coll, bool isAttackArea) override;
    void ExcTriggerExit(engine::Collider2D*, bool) override {}
    void BeAttackedHandle(RoleBase* beRB) override;
    void BeSkillAttack(CollisionData* cd) override;
    // Not called by the fight: refuses to leave Death, and InJured except for Death.
    void SetCurrentState(CharacterState state);
    void DieAni() {}

protected:
    // How near its place counts as arrived (exclusive), and whether that bound is inclusive.
    virtual float ArriveDistance() const { return 0.2f; }
    virtual bool ArriveInclusive() const { return false; }
    virtual bool LoopsIdle() const { return false; }
    // The kind number is set before the stats (the older monkey) or after them.
    virtual bool KindBeforeStats() const { return false; }
    // The older monkey and bird take a skill hit as a melee hit.
    virtual bool SkillHitsAsMelee() const { return true; }
    // Whether the state changer may run without a skeleton.
    virtual bool AnimatesWithoutSkeleton() const { return true; }
    // Logs each state change (the older fox).
    virtual void NoteStateChange(const std::string& animation) { (void)animation; }
    // Number written as the kind at set-up.
    virtual int SetUpKind() const { return kind().number; }

private:
    bool Arrived(float place) const;
    // The melee rule of the older controllers (a projectile may be taken as one).
    void MeleeHit(const CollisionData& attacker);
};

class Monster1__ : public LegacyMonster {
public:
    const char* TypeName() const override { return "Monster1__"; }
    const Kind& kind() const override { return kFoxKind; }
    void BeSkillAttack(CollisionData* cd) override;

protected:
    bool SkillHitsAsMelee() const override { return false; }
    void NoteStateChange(const std::string& animation) override;
};

class Monster2__ : public LegacyMonster {
public:
    const char* TypeName() const override { return "Monster2__"; }
    const Kind& kind() const override { return kMonkeyKind; }

    engine::Ref<MonsterKillBase> monsterKill;

protected:
    float ArriveDistance() const override { return 2; }
    bool ArriveInclusive() const override { return true; }
    bool LoopsIdle() const override { return true; }
    bool KindBeforeStats() const override { return true; }
    bool AnimatesWithoutSkeleton() const override { return false; }
    void OnAttackEnded() override;
};

class Monster3__ : public LegacyMonster {
public:
    const char* TypeName() const override { return "Monster3__"; }
    const Kind& kind() const override { return kBirdKind; }

protected:
    bool LoopsIdle() const override { return true; }
    int SetUpKind() const override { return 1; }
};

}  // namespace combat
