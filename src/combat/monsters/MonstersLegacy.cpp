#include "combat/monsters/MonstersLegacy.h"

#include <cmath>

#include "combat/CollisionHandle.h"
#include "combat/CombatManager.h"
#include "combat/NumberText.h"
#include "combat/monsters/MonsterManager.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"

namespace combat {

void LegacyMonster::Start() {
    if (KindBeforeStats()) {
        MonsterType = kind().number;
    }
    InitRoleBaseInfo();
    Listen();
    if (!KindBeforeStats()) {
        MonsterType = SetUpKind();
    }
    UpdateHp();
    if (!Manager()) {
        engine::Log::Error(std::string(TypeName()) + " on " + gameObject().name() +
                           ": no MonsterManager; the monster stands still");
    }
}

void LegacyMonster::Update() {
    if (CombatManager::IsGameSuspend || IsDie) {
        return;
    }
    FindPlayer();
    if (!IsAttacking) {
        autoAttTimer += scene().time().deltaTime;
        if (autoAttTimer >= autoAttInterval) {
            currentState = CharacterState::Attack;
            autoAttTimer = 0;
        }
    }
    if (currentState != previousState) {
        HandleStateChanged();
    }
}

bool LegacyMonster::Arrived(float place) const {
    const float d = std::fabs(std::fabs(place) - std::fabs(LocalX()));
    return ArriveInclusive() ? d <= ArriveDistance() : d < ArriveDistance();
}

void LegacyMonster::FindPlayer() {
    const MonsterManager* monsters = Manager();
    if (!monsters) {
        return;
    }
    const int idx = monsters->GetMonsterIndex(*this);
    const float px = monsters->PlayerX();
    const float x = LocalX();
    SetFlip(x <= px ? -1.0f : 1.0f);
    const float gap = static_cast<float>(idx - 1) * kLegacySpacing;
    float place = 0;
    if (x <= px) {
        place = px - gap - kFrontDistance;
        if (place < x) {
            return;
        }
    } else {
        place = px + gap + kFrontDistance;
        if (place > x) {
            return;
        }
    }
    monsterTargetX = place;
    const bool busy =
        currentState == CharacterState::Death || currentState == CharacterState::InJured;
    if (Arrived(place)) {
        if (idx != 1 && !busy) {
            currentState = CharacterState::Idle;
        }
        return;
    }
    if (!busy) {
        currentState = CharacterState::Walk;
    }
    StepToward(place);
}

void LegacyMonster::HandleStateChanged() {
    if (CombatManager::IsGameSuspend) {
        return;
    }
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    if (!body && !AnimatesWithoutSkeleton()) {
        return;
    }
    if (MonsterManager* monsters = Manager()) {
        monsters->RemovePlayerBeAttState(&gameObject());
    }
    IsAttacking = currentState == CharacterState::Attack;
    if (currentState == CharacterState::Death) {
        IsDie = true;
    }
    if (body) {
        body->ClearTracks();
    }
    if (currentState != CharacterState::None) {
        const char* name = AnimationOf(currentState);
        if (body) {
            body->SetAnimation(1, name, currentState == CharacterState::Idle && LoopsIdle());
        }
        NoteStateChange(name);
    }
    previousState = currentState;
}

void LegacyMonster::OnActionComplete(const engine::TrackEntry*) {
    if (currentState == CharacterState::Attack) {
        OnAttackEnded();
    }
    switch (currentState) {
        case CharacterState::Attack:
        case CharacterState::InJured:
            currentState = CharacterState::Idle;
            break;
        case CharacterState::Death:
            RemoveEvent();
            scene().Destroy(gameObject());
            return;
        case CharacterState::Walk:
            currentState = std::fabs(std::fabs(monsterTargetX) - std::fabs(LocalX())) < 0.3f
                               ? CharacterState::Idle
                               : CharacterState::Walk;
            break;
        default:
            break;
    }
    HandleStateChanged();
}

void LegacyMonster::ExcTriggerEnter(engine::Collider2D* coll, bool) {
    if (!coll) {
        return;
    }
    CollisionHandle* handle = CollisionHandle::Of(*coll);
    if (!handle || !coll->CompareTag("Player") || !handle->IsAttackArea) {
        return;
    }
    if (CollisionData* data = handle->BeCollisionData.Get()) {
        BeSkillAttack(data);
    } else if (RoleBase* hero = handle->beCollObject.Get(); hero && hero->IsAttacking) {
        BeAttackedHandle(hero);
    }
}

void LegacyMonster::MeleeHit(const CollisionData& attacker) {
    MonsterManager* monsters = Manager();
    if (currentState == CharacterState::Death ||
        (monsters && monsters->IsMonsterBeAttacking(&gameObject()))) {
        return;
    }
    const int direction = monsters ? monsters->PlayerAttackDirection : 1;
    if ((LocalX() < HeroX() ? 1 : 2) != direction) {
        return;
    }
    IsDie = HurtSettlement(attacker.HitDamage());
    if (IsDie) {
        if (monsters) {
            monsters->RemoveMonster(this);
        }
        currentState = CharacterState::Death;
        HandleStateChanged();
    } else {
        if (currentState != CharacterState::Attack) {
            currentState = CharacterState::InJured;
            HandleStateChanged();
        }
        PlayHitAnim();
    }
    if (monsters) {
        monsters->AddMonsterBeAttState(&gameObject());
    }
    ShowHurtText(NumberText("-", attacker.attackValue + attacker.skillAddAttackVal));
    if (attacker.extraAttackVal > 0) {
        ShowHurtText(NumberText("-", attacker.extraAttackVal));
    }
    UpdateHp();
}

void LegacyMonster::BeAttackedHandle(RoleBase* beRB) {
    if (beRB) {
        MeleeHit(*beRB);
    }
}

void LegacyMonster::BeSkillAttack(CollisionData* cd) {
    if (cd && SkillHitsAsMelee()) {
        MeleeHit(*cd);
    }
}

void LegacyMonster::SetCurrentState(CharacterState state) {
    if (currentState == CharacterState::Death) {
        return;
    }
    if (currentState == CharacterState::InJured && state != CharacterState::Death) {
        return;
    }
    currentState = state;
}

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
    if (cd->IsAttackOneTarget) {
        scene().Destroy(cd->gameObject());
    }
}

void Monster1__::NoteStateChange(const std::string& animation) {
    engine::Log::Info(":::::::::::::::状态切换" + std::to_string(gameObject().Id()) +
                      ":::::::::::::::" + animation);
}

void Monster2__::OnAttackEnded() {
    DropFallingAttack(*this, monsterKill.Get());
}

}  // namespace combat
