/*
 * Drives the older monsters: Update steps them toward their place in line, runs the attack timer
 * and passes a changed state to HandleStateChanged, which starts its animation. The end of that
 * animation comes back through OnActionComplete, which picks the next state or destroys the object
 * after Death. Hits arrive through MeleeHit or the fox's own BeSkillAttack and act by writing
 * currentState as well. currentState is the state wanted and previousState the one last shown;
 * their difference is what tells Update that something is still to be shown.
 */
#include "combat/monsters/MonstersLegacy.h"

#include <cmath>

#include "combat/CollisionHandle.h"
#include "combat/FightFlags.h"
#include "combat/NumberText.h"
#include "combat/monsters/MonsterManager.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"

namespace combat {

// The variant that sets its kind first has MonsterType in place while InitRoleBaseInfo runs. The
// others write it only after Listen, so their stats are set up with whatever the field held
// before.
template <class Current>
void LegacyMonster<Current>::Start() {
    if (KindBeforeStats()) {
        this->MonsterType = this->kind().number;
    }
    this->InitRoleBaseInfo();
    this->Listen();
    if (!KindBeforeStats()) {
        this->MonsterType = SetUpKind();
    }
    this->UpdateHp();
    if (!this->Manager()) {
        engine::Log::Error(std::string(this->TypeName()) + " on " + this->gameObject().name() +
                           ": no MonsterManager; the monster stands still");
    }
}

// The timer is read after FindPlayer, so an attack that falls due wins over the Walk or Idle
// chosen in the same frame. It counts only while IsAttacking is false and goes back to 0 when it
// fires.
template <class Current>
void LegacyMonster<Current>::Update() {
    if (FightFlags::IsGameSuspend || this->IsDie) {
        return;
    }
    FindPlayer();
    if (!this->IsAttacking) {
        this->autoAttTimer += this->scene().time().deltaTime;
        if (this->autoAttTimer >= this->autoAttInterval) {
            this->currentState = CharacterState::Attack;
            this->autoAttTimer = 0;
        }
    }
    if (this->currentState != this->previousState) {
        HandleStateChanged();
    }
}

// The default bound of 0.2 is exclusive, while the monkey's bound of 2 is inclusive, so it stops
// walking much farther out.
template <class Current>
bool LegacyMonster<Current>::Arrived(float place) const {
    const float d = std::fabs(std::fabs(place) - std::fabs(this->LocalX()));
    return ArriveInclusive() ? d <= ArriveDistance() : d < ArriveDistance();
}

// Works out the place from the index in line: with the hero at 0 and the monster on his left,
// index 1 gives -1.2 and index 2 gives -3.2. A monster already nearer than its place is not sent
// back: index 1 at -1 returns before monsterTargetX or its state is touched.
template <class Current>
void LegacyMonster<Current>::FindPlayer() {
    const MonsterManager* monsters = this->Manager();
    if (!monsters) {
        return;
    }
    const int idx = monsters->GetMonsterIndex(*this);
    const float px = monsters->PlayerX();
    const float x = this->LocalX();
    this->SetFlip(x <= px ? -1.0f : 1.0f);
    const float gap = static_cast<float>(idx - 1) * kLegacySpacing;
    float place = 0;
    if (x <= px) {
        place = px - gap - this->kFrontDistance;
        if (place < x) {
            return;
        }
    } else {
        place = px + gap + this->kFrontDistance;
        if (place > x) {
            return;
        }
    }
    this->monsterTargetX = place;
    const bool busy = this->currentState == CharacterState::Death ||
                      this->currentState == CharacterState::InJured;
    if (Arrived(place)) {
        // Places behind the first turn Idle on arrival. The first keeps its state here, and its
        // Walk ends in OnActionComplete instead.
        if (idx != 1 && !busy) {
            this->currentState = CharacterState::Idle;
        }
        return;
    }
    if (!busy) {
        this->currentState = CharacterState::Walk;
    }
    this->StepToward(place);
}

template <class Current>
void LegacyMonster<Current>::HandleStateChanged() {
    // A pause leaves previousState unwritten, so a change that comes during it still differs
    // afterwards and the next running Update shows it.
    if (FightFlags::IsGameSuspend) {
        return;
    }
    engine::SkeletonAnimation* body = this->skeletonAnimation.Get();
    if (!body && !AnimatesWithoutSkeleton()) {
        return;
    }
    if (MonsterManager* monsters = this->Manager()) {
        monsters->RemovePlayerBeAttState(&this->gameObject());
    }
    // The hero's ExcTriggerEnter reads this flag from the attacker to decide whether a touch
    // hurts, and Update stops the attack timer while it is set.
    this->IsAttacking = this->currentState == CharacterState::Attack;
    if (this->currentState == CharacterState::Death) {
        this->IsDie = true;
    }
    if (body) {
        body->ClearTracks();
    }
    if (this->currentState != CharacterState::None) {
        const char* name = this->AnimationOf(this->currentState);
        // An Idle that does not loop repeats all the same: its end reaches OnActionComplete, which
        // leaves the state at Idle and calls this method again.
        if (body) {
            body->SetAnimation(1, name, this->currentState == CharacterState::Idle && LoopsIdle());
        }
        NoteStateChange(name);
    }
    this->previousState = this->currentState;
}

template <class Current>
void LegacyMonster<Current>::OnActionComplete(const engine::TrackEntry*) {
    // Runs before the switch below turns Attack into Idle; afterwards the ended attack could no
    // longer be told apart.
    if (this->currentState == CharacterState::Attack) {
        this->OnAttackEnded();
    }
    switch (this->currentState) {
        case CharacterState::Attack:
        case CharacterState::InJured:
            this->currentState = CharacterState::Idle;
            break;
        case CharacterState::Death:
            // The listener is dropped before the object goes, and the return keeps
            // HandleStateChanged from running on a monster already handed to Destroy.
            this->RemoveEvent();
            this->scene().Destroy(this->gameObject());
            return;
        case CharacterState::Walk:
            this->currentState =
                std::fabs(std::fabs(this->monsterTargetX) - std::fabs(this->LocalX())) < 0.3f
                    ? CharacterState::Idle
                    : CharacterState::Walk;
            break;
        default:
            break;
    }
    HandleStateChanged();
}

template <class Current>
void LegacyMonster<Current>::ExcTriggerEnter(engine::Collider2D* coll, bool) {
    // The older controllers take the touch even while dying.
    if (coll) {
        this->TakePlayerAttack(*coll);
    }
}

// Settles one strike. It is refused while the monster is dying, when the manager reports it as
// already struck, or when it stands on the other side: with the hero at 0, a monster at -1.2 is on
// side 1 and ignores a strike toward 2.
template <class Current>
void LegacyMonster<Current>::MeleeHit(const CollisionData& attacker, int side) {
    MonsterManager* monsters = this->Manager();
    if (this->currentState == CharacterState::Death ||
        (monsters && monsters->IsMonsterBeAttacking(&this->gameObject()))) {
        return;
    }
    if ((this->LocalX() < this->HeroX() ? 1 : 2) != side) {
        return;
    }
    this->IsDie = this->HurtSettlement(attacker.HitDamage());
    if (this->IsDie) {
        if (monsters) {
            monsters->RemoveMonster(this);
        }
        this->currentState = CharacterState::Death;
        // With IsDie set, Update returns at once, so the death animation has to be started here.
        HandleStateChanged();
    } else {
        // A hit during an attack takes health but does not break the attack off.
        if (this->currentState != CharacterState::Attack) {
            this->currentState = CharacterState::InJured;
            HandleStateChanged();
        }
        this->PlayHitAnim();
    }
    const double shown = attacker.attackValue + attacker.skillAddAttackVal;
    if (monsters) {
        monsters->LandStrike(&this->gameObject(), side, shown);
    }
    this->ShowHurtText(NumberText("-", shown));
    if (attacker.extraAttackVal > 0) {
        this->ShowHurtText(NumberText("-", attacker.extraAttackVal));
    }
    this->UpdateHp();
}

// Without a manager the side is 1, the hero's left.
template <class Current>
int LegacyMonster<Current>::SharedStrikeSide() const {
    const MonsterManager* monsters = this->Manager();
    return monsters ? monsters->PlayerAttackDirection : 1;
}

template <class Current>
void LegacyMonster<Current>::BeAttackedHandle(RoleBase* beRB) {
    TakeStrike(beRB, SharedStrikeSide());
}

template <class Current>
void LegacyMonster<Current>::TakeStrike(RoleBase* beRB, int side) {
    if (beRB) {
        MeleeHit(*beRB, side);
    }
}

template <class Current>
void LegacyMonster<Current>::BeSkillAttack(CollisionData* cd) {
    // A projectile has no side of its own: it takes the one the scripts see.
    if (cd && SkillHitsAsMelee()) {
        MeleeHit(*cd, SharedStrikeSide());
    }
}

template <class Current>
void LegacyMonster<Current>::SetCurrentState(CharacterState state) {
    if (this->currentState == CharacterState::Death) {
        return;
    }
    if (this->currentState == CharacterState::InJured && state != CharacterState::Death) {
        return;
    }
    this->currentState = state;
}

// The header declares these instantiations extern, so the bodies above are emitted here; another
// base class would need its line in both places.
template class LegacyMonster<Monster1>;
template class LegacyMonster<Monster2>;
template class LegacyMonster<Monster3>;

void Monster1__::BeSkillAttack(CollisionData* cd) {
    if (!cd || currentState == CharacterState::Death ||
        IsBeSkillGoAttacking(cd->gameObject().Id())) {
        return;
    }
    // Only the state changes now: the per-frame check shows it, or, when the hit was
    // lethal, the current animation's end removes the monster.
    IsDie = HurtSettlement(cd->HitDamage());
    if (IsDie) {
        if (MonsterManager* monsters = Manager()) {
            monsters->RemoveMonster(this);
        }
        currentState = CharacterState::Death;
    } else {
        if (currentState != CharacterState::Attack) {
            currentState = CharacterState::InJured;
        }
        PlayHitAnim();
    }
    AddBeSkillAttackState(cd);
    ShowHurtText(NumberText("-", cd->attackValue + cd->skillAddAttackVal));
    UpdateHp();
    // Destroyed last, because the steps above still read the projectile's values.
    if (cd->IsAttackOneTarget) {
        scene().Destroy(cd->gameObject());
    }
}

void Monster1__::NoteStateChange(const std::string& animation) {
    engine::Log::Info(":::::::::::::::状态切换" + std::to_string(gameObject().Id()) +
                      ":::::::::::::::" + animation);
}

}  // namespace combat
