/*
 * Drives the monsters as a small state machine. Update picks idle, walk or attack from the
 * monster's place in the manager's line, HandleStateChanged applies the state and starts its clip,
 * and the clip's end brings OnActionComplete, which releases attack and injury and destroys the
 * body after death. Strikes and skill projectiles arrive by separate paths and meet in TakeHit.
 * currentState is the wanted state and previousState the one whose clip was last started, so a
 * change to currentState takes effect through HandleStateChanged.
 */
#include "combat/monsters/Monsters.h"

#include <algorithm>
#include <cmath>

#include "combat/CollisionHandle.h"
#include "combat/CombatServices.h"
#include "combat/FightFlags.h"
#include "combat/NumberText.h"
#include "combat/monsters/MonsterManager.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/Instantiate.h"

namespace combat {

const char* MonsterController::AnimationOf(CharacterState state) const {
    const Kind& k = kind();
    switch (state) {
        case CharacterState::Attack:
            return k.attack;
        case CharacterState::Death:
            return k.death;
        case CharacterState::InJured:
            return k.injured;
        case CharacterState::Run:
            return k.run;
        case CharacterState::Walk:
            return k.walk;
        default:
            return k.idle;
    }
}

bool MonsterController::Listen() {
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    if (!body || !body->state()) {
        return false;
    }
    // The listener holds a Ref and not this, so a completion that arrives after the monster is
    // destroyed finds null and does nothing.
    engine::Ref<MonsterController> self = this;
    complete_listener_ = body->state()->AddCompleteListener(
        [self](const engine::TrackEntry& entry) {
            if (MonsterController* monster = self.Get()) {
                monster->OnActionComplete(&entry);
            }
        },
        this);
    // RemoveEvent unhooks from this remembered body, even if skeletonAnimation has since been set
    // to another.
    listened_ = body;
    return true;
}

void MonsterController::RemoveEvent() {
    if (engine::SkeletonAnimation* body = listened_.Get(); body && body->state()) {
        body->state()->RemoveCompleteListener(complete_listener_);
    }
    listened_.Reset();
}

MonsterManager* MonsterController::Manager() const {
    return ManagerOf(*this);
}

float MonsterController::HeroX() const {
    const MonsterManager* monsters = Manager();
    return monsters ? monsters->PlayerX() : 0.0f;
}

void MonsterController::Start() {
    // SetUp must come before Listen, because a kind may look up its skeleton there.
    SetUp();
    InitRoleBaseInfo();
    Listen();
    MonsterType = kind().number;
    UpdateHp();
    if (!Manager()) {
        engine::Log::Error(std::string(TypeName()) + " on " + gameObject().name() +
                           ": no MonsterManager; the monster stands still");
    }
    // No clip has ended yet; entering the completion path by hand gets the first clip started.
    OnActionComplete(nullptr);
}

void MonsterController::Update() {
    if (FightFlags::IsGameSuspend || IsDie) {
        return;
    }
    if (!IsAttacking) {
        autoAttTimer += scene().time().deltaTime;
    } else {
        autoAttTimer = 0;
    }
    // Attack and injury hold until their clip completes and OnActionComplete returns the monster
    // to idle.
    if (currentState == CharacterState::Attack || currentState == CharacterState::InJured) {
        return;
    }
    switch (FindPlayerPlace()) {
        case 2:
            if (autoAttTimer >= autoAttInterval) {
                currentState = CharacterState::Attack;
                autoAttTimer = 0;
            } else {
                currentState = CharacterState::Idle;
            }
            HandleStateChanged();
            break;
        case 1:
            if (currentState != CharacterState::Walk) {
                currentState = CharacterState::Walk;
                HandleStateChanged();
            }
            break;
        default:
            if (currentState != CharacterState::Idle) {
                currentState = CharacterState::Idle;
                HandleStateChanged();
            }
            break;
    }
}

void MonsterController::StepToward(float place) {
    const engine::Vector3 p = transform().localPosition();
    // A monster far from its place moves at triple speed, and the clamp below prevents
    // overshooting. At speed 2 and a 0.1 s frame, one at 12 bound for 4 steps 0.6 to 11.4; from 8
    // it would step 0.2.
    const float factor = std::fabs(std::fabs(place) - std::fabs(p.x)) > 6 ? 3.0f : 1.0f;
    const float step = scene().time().deltaTime * speed * factor;
    const float x = place > p.x ? std::min(place, p.x + step) : std::max(place, p.x - step);
    transform().SetLocalPosition({x, p.y, p.z});
}

// Returns 2 when the front monster is in place, 1 after a step, and 0 when a monster waits further
// back or has no manager. The place lies kFrontDistance plus (idx - 1) times kSpacing from the
// hero, so the third in line stops two spacings behind the first. A monster already nearer than
// its place stays there and does not back off.
int MonsterController::FindPlayerPlace() {
    const MonsterManager* monsters = Manager();
    if (!monsters) {
        return 0;
    }
    const int idx = monsters->GetMonsterIndex(*this);
    const float px = monsters->PlayerX();
    const float x = LocalX();
    SetFlip(x <= px ? -1.0f : 1.0f);
    const float gap = static_cast<float>(idx - 1) * kSpacing;
    const int inPlace = idx == 1 ? 2 : 0;
    float place = 0;
    if (x <= px) {
        place = px - gap - kFrontDistance;
        if (place < x) {
            return inPlace;
        }
    } else {
        place = px + gap + kFrontDistance;
        if (place > x) {
            return inPlace;
        }
    }
    monsterTargetX = place;
    // Exact equality can be reached because StepToward clamps to place itself.
    if (place == x) {
        return inPlace;
    }
    StepToward(place);
    return 1;
}

// Once IsDie is set this does nothing, so no later call replaces the death clip. Dropping the
// hero-hit record lets the monster's next attack hurt the hero again.
void MonsterController::HandleStateChanged() {
    if (IsDie) {
        return;
    }
    if (MonsterManager* monsters = Manager()) {
        monsters->RemovePlayerBeAttState(&gameObject());
    }
    IsAttacking = false;
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    if (currentState == CharacterState::Attack) {
        IsAttacking = true;
    } else if (currentState == CharacterState::Death) {
        IsDie = true;
        if (body) {
            body->ClearTracks();
        }
    }
    if (!CanAnimate()) {
        return;
    }
    if (body) {
        body->SetAnimation(1, AnimationOf(currentState), false);
    }
    previousState = currentState;
}

void MonsterController::OnActionComplete(const engine::TrackEntry*) {
    if (previousState == CharacterState::Attack) {
        OnAttackEnded();
    }
    if (MonsterManager* monsters = Manager()) {
        monsters->RemovePlayerBeAttState(&gameObject());
    }
    if (previousState == CharacterState::InJured || previousState == CharacterState::Attack) {
        if (currentState == previousState) {
            currentState = CharacterState::Idle;
        }
        HandleStateChanged();
    } else if (previousState == CharacterState::Death) {
        RemoveEvent();
        scene().Destroy(gameObject());
    } else {
        // Clips are started without looping; idle and walk go on because they are started anew
        // here.
        HandleStateChanged();
    }
}

void MonsterController::ExcTriggerEnter(engine::Collider2D* coll, bool) {
    if (IsDie || currentState == CharacterState::Death || !coll) {
        return;
    }
    TakePlayerAttack(*coll);
}

void MonsterController::TakePlayerAttack(engine::Collider2D& coll) {
    CollisionHandle* handle = CollisionHandle::Of(coll);
    if (!handle || !coll.CompareTag("Player") || !handle->IsAttackArea) {
        return;
    }
    // A handle with collision data means a skill hit; one without counts as the hero's own strike,
    // and only while the hero is attacking.
    if (CollisionData* data = handle->BeCollisionData.Get()) {
        BeSkillAttack(data);
    } else if (RoleBase* hero = handle->beCollObject.Get(); hero && hero->IsAttacking) {
        TakeStrike(hero, hero->StrikeSide());
    }
}

// Returns true when the damage killed the monster. It leaves the manager's line before the death
// clip starts, so the next one can move up meanwhile. A hit does not break off an attack in
// progress: the state stays Attack and only PlayHitAnim runs.
bool MonsterController::TakeHit(double damage) {
    if (HurtSettlement(damage)) {
        if (MonsterManager* monsters = Manager()) {
            monsters->RemoveMonster(this);
        }
        currentState = CharacterState::Death;
        HandleStateChanged();
        return true;
    }
    if (currentState != CharacterState::Attack) {
        currentState = CharacterState::InJured;
        HandleStateChanged();
    }
    PlayHitAnim();
    return false;
}

void MonsterController::BeAttackedHandle(RoleBase* beRB) {
    const MonsterManager* monsters = Manager();
    TakeStrike(beRB, monsters ? monsters->PlayerAttackDirection : 1);
}

void MonsterController::TakeStrike(RoleBase* beRB, int side) {
    MonsterManager* monsters = Manager();
    if (!beRB || currentState == CharacterState::Death ||
        (monsters && monsters->IsMonsterBeAttacking(&gameObject()))) {
        return;
    }
    // With the hero at 0, a monster at -3 is on side 1 and one at 3 on side 2. A strike toward the
    // other side returns before anything is recorded.
    if ((LocalX() < HeroX() ? 1 : 2) != side) {
        return;
    }
    if (!TakeHit(beRB->HitDamage())) {
        OnMeleeSurvived();
    }
    // The number shown comes from GetAllAttackVal, a separate call from the HitDamage settled
    // above. On a killing blow MonsterRemoved is published before this strike's HitLanded.
    const double shown = beRB->GetAllAttackVal();
    if (monsters) {
        monsters->LandStrike(&gameObject(), side, shown);
    }
    ShowHurtText(NumberText("-", shown));
    UpdateHp();
}

void MonsterController::BeSkillAttack(CollisionData* cd) {
    // A one-target projectile that already hit is hidden until it goes: it hurts no one
    // else, also not in the physics step of its hit.
    if (!cd || currentState == CharacterState::Death || !cd->gameObject().activeInHierarchy() ||
        IsBeSkillGoAttacking(cd->gameObject().Id())) {
        return;
    }
    TakeHit(cd->HitDamage());
    AddBeSkillAttackState(cd);
    const double shown = cd->attackValue + cd->skillAddAttackVal;
    // Published here and not through LandStrike, which would also enter the monster in
    // MonsterBeAttackList and shield it from the hero's current strike.
    if (CombatServices* services = CombatServices::Find(scene())) {
        HitLanded hit;
        hit.target = this;
        hit.side = LocalX() < HeroX() ? 1 : 2;
        hit.amount = shown;
        hit.bySkill = true;
        services->events().Publish(hit);
    }
    ShowHurtText(NumberText("-", shown));
    UpdateHp();
    if (cd->IsAttackOneTarget) {
        cd->gameObject().SetActive(false);
        scene().Destroy(cd->gameObject());
    }
}

const MonsterController::Kind kFoxKind{
    1, "fox_idle", "fox_attack", "fox_death", "fox_injured", "fox_run", "fox_walk"};
// The run clip also serves for walking.
const MonsterController::Kind kMonkeyKind{
    2,           "monkey_idle", "monkey_attack", "monkey_death", "monkey_injured", "monkey_run",
    "monkey_run"};
const MonsterController::Kind kBirdKind{
    3, "bird_idle", "bird_attack", "bird_death", "bird_injured", "bird_run", "bird_walk"};

// Leaves the skeleton null when RoleRoot is missing; CanAnimate then keeps HandleStateChanged from
// starting clips.
void Monster2::SetUp() {
    engine::Transform* root = transform().Find("RoleRoot");
    skeletonAnimation =
        root ? root->gameObject().GetComponent<engine::SkeletonAnimation>() : nullptr;
}

bool Monster2::CanAnimate() const {
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    return body && body->state();
}

void Monster2::OnMeleeSurvived() {
    engine::Log::Info("狐狸被攻击了::::::::::::::::::::::::::::::::::::::::::::");
}

void Monster2::OnAttackEnded() {
    DropFallingAttack(*this, monsterKill.Get());
}

// The copy shares the monkey's parent, which for a spawned monkey is the manager's object, so
// PlayerX is already in the right frame. The hero's x is read once, when the attack clip ends.
void DropFallingAttack(const MonsterController& monkey, MonsterKillBase* original) {
    engine::Transform* parent = monkey.transform().parent();
    const MonsterManager* monsters = monkey.Manager();
    if (!original) {
        return;
    }
    engine::GameObject* copy =
        engine::Instantiate(original->gameObject(), parent ? &parent->gameObject() : nullptr);
    if (!copy) {
        engine::Log::Error("Monster2: the falling attack " + original->gameObject().name() +
                           " cannot be copied");
        return;
    }
    copy->transform().SetLocalPosition({monsters ? monsters->PlayerX() : 0.0f, 0, 0});
    copy->SetActive(true);
}

}  // namespace combat
