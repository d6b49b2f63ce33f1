#pragma once
// The older monster controllers, kept selectable in templates: every frame they walk
// (spacing 2) and attack whenever their timer runs out, wherever they stand; they
// restart their animation on each state change, always clearing the tracks, and skip
// that while the fight is paused. Each derives from the current class of its number, so
// a template (and the monster manager's typed template fields) takes either.

#include <string>

#include "combat/monsters/Monsters.h"

namespace combat {

template <class Current>
class LegacyMonster : public Current {
public:
    using CharacterState = MonsterController::CharacterState;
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
    void TakeStrike(RoleBase* beRB, int side) override;
    void BeSkillAttack(CollisionData* cd) override;
    // Not called by the fight: refuses to leave Death, and InJured except for Death.
    void SetCurrentState(CharacterState state);
    void DieAni() {}

protected:
    // How near its place counts as arrived, and whether that bound is inclusive.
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
    virtual int SetUpKind() const { return this->kind().number; }

    // The melee rule of the older controllers for a strike toward `side` (a projectile
    // may be taken as one).
    void MeleeHit(const CollisionData& attacker, int side);
    // The side of the hero's strike as the scripts set it.
    int SharedStrikeSide() const;

private:
    bool Arrived(float place) const;
};

class Monster1__ : public LegacyMonster<Monster1> {
public:
    const char* TypeName() const override { return "Monster1__"; }
    void BeSkillAttack(CollisionData* cd) override;

protected:
    bool SkillHitsAsMelee() const override { return false; }
    void NoteStateChange(const std::string& animation) override;
};

// Drops the falling attack after each attack, as the current monkey does (its
// monsterKill field), but keeps the body the template names (no "RoleRoot" look-up).
class Monster2__ : public LegacyMonster<Monster2> {
public:
    const char* TypeName() const override { return "Monster2__"; }

protected:
    float ArriveDistance() const override { return 2; }
    bool ArriveInclusive() const override { return true; }
    bool LoopsIdle() const override { return true; }
    bool KindBeforeStats() const override { return true; }
    bool AnimatesWithoutSkeleton() const override { return false; }
};

class Monster3__ : public LegacyMonster<Monster3> {
public:
    const char* TypeName() const override { return "Monster3__"; }

protected:
    bool LoopsIdle() const override { return true; }
    int SetUpKind() const override { return 1; }
};

extern template class LegacyMonster<Monster1>;
extern template class LegacyMonster<Monster2>;
extern template class LegacyMonster<Monster3>;

}  // namespace combat
