/*
 * Controls the hero: taps and keys enter through OnOperation, which starts an attack, queues one
 * follow-up or asks for a dodge, and ExcOperAction and MovePlayer then set the state, the facing
 * and the hop. HandleStateChanged plays the animation of currentState and fires the skills that go
 * with a swing; the animation's end returns through OnActionComplete, which plays the queued
 * attack or goes back to Idle. Monster touches arrive in ExcTriggerEnter and are settled in
 * BeAttackedHandle. IsDie shuts off input, updates and further hits until Resurrection or ReStart
 * clears it.
 */
#include "combat/player/Player.h"

#include <algorithm>
#include <cmath>

#include "combat/CollisionHandle.h"
#include "combat/CombatClick.h"
#include "combat/CombatServices.h"
#include "combat/FightFlags.h"
#include "combat/NumberText.h"
#include "combat/RoleRules.h"
#include "combat/monsters/MonsterKillBase.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/player/PlayerBuffs.h"
#include "combat/player/PlayerSkills.h"
#include "combat/scenery/MapController.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UiSystem.h"
#include "util/GameTools.h"

namespace combat {
namespace {

constexpr int kGempowerId = 7;
constexpr int kTelepathyId = 8;
constexpr int kThorsHammerId = 12;

}  // namespace

// The axe has two swings for four attacks: Attack1 and Attack3 play axe1, Attack2 and Attack4 play
// axe2. None gives an empty name, which HandleStateChanged takes as nothing to play.
const char* Player::AnimationOf(CharacterState state, bool axe) {
    switch (state) {
        case CharacterState::None:
            return "";
        case CharacterState::Idle:
            return axe ? "axe_idle" : "idle";
        case CharacterState::Attack1:
            return axe ? "axe1" : "attack1";
        case CharacterState::Attack2:
            return axe ? "axe2" : "attack2";
        case CharacterState::Attack3:
            return axe ? "axe1" : "attack3";
        case CharacterState::Attack4:
            return axe ? "axe2" : "attack4";
        case CharacterState::Death:
            return axe ? "axe_death" : "death";
        case CharacterState::Dodge:
            return axe ? "axe_dodge" : "dodge";
        case CharacterState::InJured:
            return axe ? "axe_injured" : "injured";
    }
    return "";
}

void Player::Start() {
    InitRoleBaseInfo();
    if (engine::SkeletonAnimation* body = skeletonAnimation.Get(); body && body->state()) {
        // The listener keeps a Ref and looks the hero up on each call, so an animation end that
        // comes after he is gone does nothing.
        engine::Ref<Player> self = this;
        complete_listener_ = body->state()->AddCompleteListener(
            [self](const engine::TrackEntry& entry) {
                if (Player* hero = self.Get()) {
                    hero->OnActionComplete(&entry);
                }
            },
            this);
        listened_ = body;
    } else {
        engine::Log::Error("Player on " + gameObject().name() + ": no body skeleton");
    }
    if (!Manager()) {
        engine::Log::Error("Player on " + gameObject().name() + ": no MonsterManager");
    }
    UpdateHp();
}

MonsterManager* Player::Manager() const {
    return ManagerOf(*this);
}

void Player::Update() {
    if (IsDie) {
        return;
    }
    if (CombatServices* services = CombatServices::Find(scene()); services && services->input()) {
        const engine::Input& keys = *services->input();
        input = {keys.GetAxis(XAxis).value_or(0), keys.GetAxis(YAxis).value_or(0)};
        if (keys.GetKeyDown(engine::KeyCode::A) && KeyReachesFight(1)) {
            OnOperation(1);
        }
        if (keys.GetKeyDown(engine::KeyCode::D) && KeyReachesFight(2)) {
            OnOperation(2);
        }
    }
    // The guard time stands still while the fight is paused. On the frame it reaches 0,
    // ShowReviveGuard still runs once, and that call puts the body's colour back to white.
    if (reviveGuardTimer > 0) {
        if (!FightFlags::IsGameSuspend) {
            reviveGuardTimer = std::max(0.0f, reviveGuardTimer - scene().time().deltaTime);
        }
        ShowReviveGuard();
    }
    // HandleStateChanged does not write previousState itself, so this is the step that marks a
    // state as shown. OnActionComplete and ExcOperAction rely on it to learn what was on show
    // before.
    if (currentState != previousState) {
        previousState = currentState;
        HandleStateChanged();
    } else {
        previousState = currentState;
    }
    if (MapController* map = mapController.Get()) {
        map->UpdateMap(LocalX());
    }
}

// Treats a key as a tap at half height, a quarter across the screen for direction 1 and three
// quarters for 2: on a 1000 by 600 screen that is (250, 300) or (750, 300). The key counts when
// the object hit there, or its nearest ancestor with a CombatClick, has the same direction;
// anything else on top swallows it.
bool Player::KeyReachesFight(int direction) const {
    auto* ui = scene().Service<engine::UiSystem>();
    if (!ui) {
        return true;  // no interface: nothing can cover the fight
    }
    // A panel opened this frame counts, as it would for a tap.
    ui->Refresh();
    const engine::Vector2 screen = ui->screenSize();
    const engine::Vector2 point{direction == 1 ? screen.x * 0.25f : screen.x * 0.75f,
                                screen.y * 0.5f};
    const engine::RaycastResult hit = ui->Raycast(point);
    engine::GameObject* object = hit.isValid() ? hit.gameObject.Get() : nullptr;
    for (engine::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (const auto* area = t->gameObject().GetComponent<CombatClick>()) {
            return area->direction == direction;
        }
    }
    return false;
}

void Player::FlashHurt() {
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    CombatServices* services = CombatServices::Of(*this);
    if (!body || !services || !services->tweens()) {
        return;
    }
    engine::TweenManager& tweens = *services->tweens();
    // Two tweens would write the body's colour at the same time if a second hit came before the
    // first flash ended.
    if (flash_tween_ != engine::kNoTween) {
        tweens.Kill(flash_tween_);
    }
    body->SetColor({1, 0.35f, 0.35f, 1});
    flash_tween_ = tweens.ColorTo(*body, {1, 1, 1, 1}, kHurtFlashSeconds).Id();
}

// The blink is read from the scene's clock, not from the guard timer: at four blinks a second,
// time 0.05 gives step 0 and pale, time 0.2 gives step 1 and white.
void Player::ShowReviveGuard() {
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    if (!body) {
        return;
    }
    // A pale blue shimmer, four times a second, while the guard lasts.
    const bool pale = reviveGuardTimer > 0 &&
                      static_cast<int>(scene().time().time * kGuardBlinksPerSecond * 2) % 2 == 0;
    body->SetColor(pale ? engine::Color{0.6f, 0.85f, 1, 1} : engine::Color{1, 1, 1, 1});
}

void Player::FixedUpdate() {
    operCDTimer += scene().time().fixedDeltaTime;
}

// Turns a tap toward the left (1) or the right (2) into an action. Toward an empty side with a
// monster on the other it is a dodge, toward the same side as before it carries the combo on, and
// toward the other side it starts again at the first attack.
void Player::OnOperation(int type) {
    // A dead hero takes no taps, as he takes no keys.
    if (IsDie) {
        return;
    }
    MonsterManager* monsters = Manager();
    const float nearX = monsters ? monsters->GetAttMonsterPosX(type == 1) : 0;
    const float farX = monsters ? monsters->GetAttMonsterPosX(type != 1) : 0;
    // A position of 0 is read as no monster on that side.
    if (nearX == 0 && farX != 0) {
        operationList.clear();
        curAttackIdx = 1;
        ExcOperAction(type, true);
    } else if (type == previousDirection) {
        if (IsAttackState(currentState)) {
            // At most one follow-up waits: more taps during the same swing are dropped until
            // OnActionComplete takes the entry out.
            if (operationList.empty()) {
                operationList.push_back(curAttackIdx);
                AdvanceCombo();
            }
        } else {
            ExcOperAction(type, false);
        }
    } else {
        operationList.clear();
        curAttackIdx = 1;
        ExcOperAction(type, false);
    }
}

// For an attack, the state is counted up from Attack1, so index 1 gives Attack1 itself. For a
// dodge the state is left alone here, since MovePlayer decides whether the threat is near enough
// for one.
void Player::ExcOperAction(int type, bool IsDodge) {
    if (!IsDodge) {
        currentState = static_cast<CharacterState>(static_cast<int>(CharacterState::Attack1) +
                                                   curAttackIdx - 1);
        if (curAttackIdx == 1) {
            engine::Log::Info("完成完成完成完成完成完成完成完成完成完成");
        }
        AdvanceCombo();
    }
    if (MonsterManager* monsters = Manager()) {
        monsters->MonsterBeAttackList.clear();
        // Hits that carry no side of their own, such as a projectile on the older monkey, read the
        // direction from here, so it has to be set for each action.
        monsters->PlayerAttackDirection = type;
    }
    curDirection = type;
    MovePlayer(type == 1);
    previousDirection = curDirection;
    // When an attack was on show the call is left out: OnActionComplete shows a queued step
    // itself, and any other change is picked up by the next Update.
    if (!IsAttackState(previousState)) {
        HandleStateChanged();
    }
}

void Player::MovePlayer(bool isLeft) {
    // A tap within the cooldown loses the whole move, the turn included, though an attack state
    // set by ExcOperAction stands.
    if (UsesHopCooldown() && operCDTimer < kHopCooldown) {
        return;
    }
    SetFlip(isLeft ? 1.0f : -1.0f);
    CombatServices* services = CombatServices::Of(*this);
    engine::TweenManager* tweens = services ? services->tweens() : nullptr;
    // The running hop is stopped before the position is read, so the new one starts from where he
    // is and two tweens do not pull at him together.
    if (tweens && hop_tween_ != engine::kNoTween) {
        tweens->Kill(hop_tween_);
        hop_tween_ = engine::kNoTween;
    }
    MonsterManager* monsters = Manager();
    const float x = LocalX();
    float t = monsters ? monsters->GetAttMonsterPosX(isLeft) : 0;
    if (t != 0) {
        if (std::fabs(t) == std::fabs(x)) {
            return;  // already in place
        }
        // A target more than 1.5 off is replaced by a fixed step: at x = 5 with a target of 9, t
        // becomes 8 and the hop ends at 7, one less than t.
        const float reach = std::fabs(t) - std::fabs(x);
        if (reach > 1.5f || reach < -1.5f) {
            t = isLeft ? x - 2 : x + 3;
        }
    }
    if (t == 0) {
        const float behind = monsters ? monsters->GetAttMonsterPosX(!isLeft) : 0;
        if (behind != 0) {
            // He faces the monster behind him, the reverse of the turn made above, even while he
            // hops away from it.
            SetFlip(isLeft ? -1.0f : 1.0f);
            // The stand point on the left is the monster's x + 2.
            const float gap = isLeft ? behind - x : x - (behind - 2);
            // Tapping right at x = 5 with a stand point of 4 behind him gives 5 - (4 - 2) = 3, the
            // distance to the monster itself rather than to the stand point.
            if (gap > kDodgeThreat) {
                return;  // the wave is still far: he only turns to face it
            }
            currentState = CharacterState::Dodge;
        }
        t = isLeft ? x - 2 : x + 3;
    }
    if (tweens) {
        engine::Ref<Player> self = this;
        hop_tween_ = tweens->LocalMove(transform(), {t - 1, 0, 0}, kHopSeconds)
                         .SetEase(engine::Ease::OutCubic)
                         .OnComplete(
                             [self] {
                                 if (Player* hero = self.Get()) {
                                     hero->MoveEnd();
                                 }
                             },
                             this)
                         .Id();
    }
    // The early returns above skip this, so merely turning round costs no cooldown.
    operCDTimer = 0;
}

// Shows currentState and, for an attack, also releases the skills that are ready and plays the
// swing sound. It can be called directly whenever a change must not wait for the next Update.
void Player::HandleStateChanged() {
    IsAttacking = IsAttackState(currentState);
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    const char* name = AnimationOf(currentState, IsUseArms);
    if (body && name[0] != '\0') {
        // Written for each animation, so the double speed of a dodge does not carry over into the
        // next one.
        body->timeScale = currentState == CharacterState::Dodge ? 2.0f : 1.0f;
        body->SetAnimation(1, name, currentState == CharacterState::Idle);
    }
    if (IsAttacking) {
        if (CheckSkill_Gempower()) {
            ReleaseSkillGempower();
        }
        if (CheckSkill_Telepathy()) {
            ReleaseSkillTelepathy();
        }
        if (const CombatServices* services = CombatServices::Find(scene())) {
            services->PlaySound(IsUseArms ? 3 : 1);
        }
    }
}

void Player::OnActionComplete(const engine::TrackEntry*) {
    if (MonsterManager* monsters = Manager()) {
        monsters->MonsterBeAttackList.clear();
    }
    // Without this return the end of the death animation would put a dead hero back to Idle.
    if (IsDie) {
        return;
    }
    currentState = CharacterState::Idle;
    // An attack queued earlier does not survive a dodge.
    if (previousState == CharacterState::Dodge) {
        operationList.clear();
    }
    if (!operationList.empty()) {
        if (operationList.front() == 1) {
            engine::Log::Info("操作草错操作草错操作草错操作草错操作草错操作草错");
        }
        operationList.erase(operationList.begin());
        // The queued entry only says that a follow-up is due; which attack plays comes from
        // curAttackIdx, not from the number stored.
        ExcOperAction(curDirection, false);
    }
    HandleStateChanged();
}

void Player::ExcTriggerEnter(engine::Collider2D* coll, bool) {
    if (IsDie || !coll) {
        return;
    }
    CollisionHandle* handle = CollisionHandle::Of(*coll);
    if (!handle || !coll->CompareTag("Monster") || !handle->IsAttackArea) {
        return;
    }
    const RoleBase* attacker = handle->beCollObject.Get();
    if (!attacker) {
        return;
    }
    // An ordinary monster's area hurts only while its IsAttacking flag is up; a touch between its
    // attacks does nothing.
    if (attacker->IsAttacking) {
        BeAttackedHandle(handle);
    } else if (attacker->MonsterType == 2) {
        // The monkey's falling attack: it hits once.
        BeAttackedHandle(handle);
        // The check on IsAttackArea above then refuses any later touch of the same handle.
        handle->IsAttackArea = false;
    }
}

// Settles one hit on the hero: blocked or taken, then death or hurt, then the note in
// PlayerBeAttackList, the floating text and the event. An attacker the manager already reports as
// having hit him is refused at the top, before a shield charge can be spent.
void Player::BeAttackedHandle(CollisionHandle* CH) {
    RoleBase* attacker = CH ? CH->beCollObject.Get() : nullptr;
    if (!attacker) {
        return;
    }
    MonsterManager* monsters = Manager();
    if (monsters && monsters->IsPlayerBeAttacking(&attacker->gameObject())) {
        return;
    }
    // The revive guard cancels the hit before the shield would spend a charge on it.
    const bool blocked = reviveGuardTimer > 0 || CheckDefenseCountBuff();
    CombatServices* services = CombatServices::Find(scene());
    if (blocked) {
        IsDie = false;
    } else {
        IsDie = HurtSettlement(attacker->attackValue);
        FlashHurt();
    }
    if (IsDie) {
        currentState = CharacterState::Death;
        if (monsters) {
            monsters->RemoveMonster(this);
        }
        // Update returns at once for a dead hero, so the death animation has to be started from
        // here.
        HandleStateChanged();
        if (FightFlags::IsUseVibrate) {
            GameTools::SetVibrator();
        }
        ShowPowerAura(false);
        if (services && services->prefs()) {
            services->prefs()->SetInt("IsGamePlaying", 0);
        }
    } else {
        // A hit taken during his own swing costs health but leaves the swing running.
        if (!IsAttacking) {
            currentState = CharacterState::InJured;
            HandleStateChanged();
        }
        PlayHitAnim();
    }
    if (monsters) {
        // For the monkey the falling object is noted, not the monkey, and nothing is noted when
        // the handle names no such object.
        if (attacker->MonsterType == 2) {
            if (MonsterKillBase* fall = CH->beMonsterSkillObj.Get()) {
                monsters->PlayerBeAttackList.emplace_back(&fall->gameObject());
            }
        } else {
            monsters->PlayerBeAttackList.emplace_back(&attacker->gameObject());
        }
    }
    if (blocked) {
        ShowFloatText("Blocked", FloatKind::Blocked);
    } else {
        ShowHurtText(NumberText("-", attacker->attackValue));
    }
    UpdateHp();
    // Published after the health and its display are settled, so a listener that looks at the hero
    // finds the result of this hit.
    if (services) {
        // The HUD opens the settlement on a death; the run's record counts it.
        services->events().Publish(HeroHurt{blocked ? 0 : attacker->attackValue, blocked, IsDie});
    }
}

// More than a question: a true result has already used up one charge through UseOnce, so it must
// be asked once per hit. The shield counts only while its holder is active and the component
// enabled.
bool Player::CheckDefenseCountBuff() {
    engine::Transform* holder = buff_CaptainShield.Get();
    if (!holder || !holder->gameObject().activeInHierarchy()) {
        return false;
    }
    auto* shield = holder->gameObject().GetComponent<Buff_CaptainShield>();
    if (!shield || !shield->enabled()) {
        return false;
    }
    shield->UseOnce();
    return true;
}

void Player::BackAttack() {
    MonsterManager* monsters = Manager();
    if (RoleBase* behind = monsters ? monsters->BackMonsterOf(curDirection) : nullptr) {
        behind->TakeStrike(this, curDirection);
    }
}

// Revives the hero in the middle of a run: full health and a stretch of guard time, with his axe,
// skin, buffs and skills left as they were.
void Player::Resurrection() {
    IsDie = false;
    reviveGuardTimer = kReviveGuardSeconds;
    HP = TotHP;
    UpdateHp();
    currentState = CharacterState::Idle;
    HandleStateChanged();
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    // Death hid the aura but left the skin on, so the skin's name tells whether the aura has to
    // come back.
    ShowPowerAura(body && body->skeleton() && body->skeleton()->skinName() == "Green");
}

// Unlike Resurrection it gives no guard time and also takes away the axe, the buffs, the green
// skin and the three skills.
void Player::ReStart() {
    IsDie = false;
    reviveGuardTimer = 0;
    HP = TotHP;
    UpdateHp();
    IsUseArms = false;
    currentState = CharacterState::Idle;
    HandleStateChanged();
    ResetBuff();
    SetSkinName(0);
    if (Skill_ThorsHammer* skill = ThorsHammerSkill()) {
        skill->SetEnabled(false);
    }
    if (Skill_Telepathy* skill = TelepathySkill()) {
        skill->SetEnabled(false);
    }
    if (Skill_Gempower* skill = GempowerSkill()) {
        skill->SetEnabled(false);
    }
}

void Player::ResetBuff() {
    if (engine::Transform* holder = buff_WoverineSerum.Get()) {
        if (auto* serum = holder->gameObject().GetComponent<Buff_WoverineSerum>()) {
            serum->SetEnabled(false);
        }
        holder->gameObject().SetActive(false);
    }
    // A current count of 0 hides the skill counter.
    UpdateSkillUseProgress(0, 0, 0);
    if (engine::Transform* holder = buff_CaptainShield.Get()) {
        if (auto* shield = holder->gameObject().GetComponent<Buff_CaptainShield>()) {
            shield->SetEnabled(false);
            shield->CloseBuff();
        }
    }
}

void Player::SetSkinName(int type) {
    ShowPowerAura(type == 1);
    engine::SkeletonAnimation* body = skeletonAnimation.Get();
    if (!body) {
        return;
    }
    const char* wanted = type == 1 ? "Green" : "putong";
    // A skin already worn ends the call here, so the animation in progress is not thrown back to
    // Idle for nothing.
    if (!body->Initialize() || body->skeleton()->skinName() == wanted) {
        return;
    }
    body->SetSkin(wanted);
    // The slots keep the old skin's attachments until they are set up again.
    body->skeleton()->SetSlotsToSetupPose();
    currentState = CharacterState::Idle;
    HandleStateChanged();
}

// The early return keeps a repeated call from adding the bonus twice. With a base of 10, an attack
// of 10 becomes 20 with the axe and 10 again without it.
void Player::ChangeArms(bool isUse) {
    if (IsUseArms == isUse) {
        return;
    }
    IsUseArms = isUse;
    if (isUse) {
        AddAttack(baseAttValue);
    } else {
        attackValue -= baseAttValue;
    }
}

// Rounds first, then caps: at 95 of 100 a gain of 10.4 counts as 10 and leaves 100, while the text
// still shows the full 10. A zero or negative amount is shown as a hurt text.
void Player::AddHp(double addHp) {
    const double v = RoundHalfEven(addHp);
    HP = std::min(TotHP, HP + v);
    UpdateHp();
    if (v > 0) {
        ShowAddHpText(NumberText("+", v));
    } else {
        ShowHurtText(NumberText(v));
    }
}

// Both values rise together, so the missing health stays the same: 60 of 100 raised by 20 becomes
// 80 of 120.
void Player::AddHpLimit(double addHpLimit) {
    const double v = RoundHalfEven(addHpLimit);
    HP += v;
    TotHP += v;
    UpdateHp();
}

void Player::AddAttack(double addAttVal) {
    const double v = RoundHalfEven(addAttVal);
    attackValue += v;
    if (v > 0) {
        ShowAddHpText(NumberText("Attack +", v));
    } else {
        ShowHurtText(NumberText("Attack ", v));
    }
}

void Player::AddExtraAtt(double extraAtt) {
    extraAttackVal += RoundHalfEven(extraAtt);
}

void Player::UpdateSkillUseProgress(int, int totCount, int curCount) {
    engine::GameObject* counter = goSkillCount.Get();
    if (!counter) {
        return;
    }
    counter->SetActive(curCount > 0);
    if (curCount <= 0) {
        return;
    }
    if (engine::Transform* label = counter->transform().Find("HpText_Skill")) {
        if (auto* text = label->gameObject().GetComponent<engine::TextMesh>()) {
            text->text = std::to_string(curCount) + "/" + std::to_string(totCount);
        }
    }
    if (engine::Transform* bar = counter->transform().Find("hp_Skill")) {
        if (auto* sprite = bar->gameObject().GetComponent<engine::SpriteRenderer>()) {
            // The bar shows the share that is left, 3 of 5 giving 0.6 of its width. A total of 0
            // gives an empty bar instead of a division by zero.
            const double r =
                totCount <= 0 ? 0 : std::min(1.0, static_cast<double>(curCount) / totCount);
            sprite->size = {kBarWidth * static_cast<float>(r), kBarHeight};
        }
    }
}

void Player::AddBuffWoverineSerum(bool) {
    engine::Transform* holder = buff_WoverineSerum.Get();
    if (!holder) {
        return;
    }
    holder->gameObject().SetActive(true);
    if (auto* serum = holder->gameObject().GetComponent<Buff_WoverineSerum>()) {
        serum->SetEnabled(true);
        serum->ShowAnimation(true);
    }
}

// Switches on the holder and the component, since CheckDefenseCountBuff asks for both. The
// argument is not used.
void Player::AddBuffCaptainShield(bool) {
    engine::Transform* holder = buff_CaptainShield.Get();
    if (!holder) {
        return;
    }
    holder->gameObject().SetActive(true);
    if (auto* shield = holder->gameObject().GetComponent<Buff_CaptainShield>()) {
        shield->SetEnabled(true);
        shield->ShowAnimation(true);
    }
}

// Finds the component on first use and keeps it. While the hero has none, the result is null and
// each call looks again.
Skill_Gempower* Player::GempowerSkill() {
    if (!skill_Gempower) {
        skill_Gempower = gameObject().GetComponent<Skill_Gempower>();
    }
    return skill_Gempower.Get();
}

Skill_Telepathy* Player::TelepathySkill() {
    if (!skill_Telepathy) {
        skill_Telepathy = gameObject().GetComponent<Skill_Telepathy>();
    }
    return skill_Telepathy.Get();
}

Skill_ThorsHammer* Player::ThorsHammerSkill() {
    if (!skill_ThorsHammer) {
        skill_ThorsHammer = gameObject().GetComponent<Skill_ThorsHammer>();
    }
    return skill_ThorsHammer.Get();
}

namespace {

// The record and the component are checked first, so a skill is not switched on without the data
// it is set up from.
template <class S>
void EnableSkill(const Player& hero, S* skill, int id, engine::Ref<engine::SkeletonAnimation> anim,
                 double attVal) {
    SkillRecords* skills = CombatServices::SkillsOf(hero);
    const Skill* record = skills ? skills->GetSkill(id) : nullptr;
    if (!record || !skill) {
        return;
    }
    skill->SetEnabled(true);
    skill->InitSkill(*record, anim, attVal);
}

}  // namespace

void Player::AddSkillGempower(double attVal) {
    EnableSkill(*this, GempowerSkill(), kGempowerId, skill_Gempower_Anim, attVal);
}

void Player::AddSkillTelepathy(double attVal) {
    EnableSkill(*this, TelepathySkill(), kTelepathyId, skill_Telepathy_Anim, attVal);
}

void Player::AddSkillThorsHammer(double attVal) {
    EnableSkill(*this, ThorsHammerSkill(), kThorsHammerId, skill_ThorsHammer_Anim, attVal);
}

// Being enabled is not enough here, unlike for Telepathy: LevelCount must be above 0 too.
// ReleaseSkillGempower does not test that count, so HandleStateChanged asks this first.
bool Player::CheckSkill_Gempower() {
    Skill_Gempower* skill = GempowerSkill();
    return skill && skill->enabled() && skill->LevelCount > 0;
}

bool Player::CheckSkill_Telepathy() {
    Skill_Telepathy* skill = TelepathySkill();
    return skill && skill->enabled();
}

void Player::ReleaseSkillGempower() {
    if (Skill_Gempower* skill = GempowerSkill(); skill && skill->enabled()) {
        skill->ReleaseSkill(CastsRight());
    }
}

void Player::ReleaseSkillTelepathy() {
    if (Skill_Telepathy* skill = TelepathySkill(); skill && skill->enabled()) {
        skill->ReleaseSkill(CastsRight());
    }
}

// HandleStateChanged does not call this one, so a swing alone does not throw the hammer.
void Player::ReleaseSkillThorsHammer() {
    if (Skill_ThorsHammer* skill = ThorsHammerSkill(); skill && skill->enabled()) {
        skill->ReleaseSkill(CastsRight());
    }
}

void Player::ShowPowerAura(bool show) {
    if (engine::SkeletonAnimation* aura = skill_PowerofMonster_Anim.Get()) {
        aura->gameObject().SetActive(show);
    }
}

}  // namespace combat
