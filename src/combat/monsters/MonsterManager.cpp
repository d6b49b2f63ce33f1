/*
 * Runs a fight's monsters from wave to wave. Update prunes destroyed monsters and, on a timer,
 * runs down the delay of the head group in curMonsterQueue, then SpawnHead copies the templates
 * into MonsterList. RemoveMonster takes a dying monster out again, and an emptied list starts a
 * delayed check that advances the level and calls the script handler, which must refill the queue
 * through OnAddMonsterList before it returns. Position queries read MonsterList through the
 * pointer cache in Resolved.
 */
#include "combat/monsters/MonsterManager.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatServices.h"
#include "combat/EffectManager.h"
#include "combat/FightFlags.h"
#include "combat/RoleBase.h"
#include "combat/monsters/MonsterBase.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/reflect/Instantiate.h"
#include "util/GameTools.h"

namespace combat {
namespace {

constexpr float kLevelCheckSeconds = 3;
// The middle of a monster's body, where the kill burst starts.
constexpr float kKillBurstY = 0.8f;

// Erases only the first match and keeps the order of the rest. The null test matters because a Ref
// to a destroyed object also yields null, so a null target would erase such an entry.
template <class List>
void RemoveFirst(List& list, const engine::Object* target) {
    if (!target) {
        return;
    }
    auto it = std::find_if(list.begin(), list.end(),
                           [target](const auto& ref) { return ref.Get() == target; });
    if (it != list.end()) {
        list.erase(it);
    }
}

// The object as a role: the hero's and the monsters' own classes stand above this file.
RoleBase* AsRole(engine::ObjectId id) {
    return dynamic_cast<RoleBase*>(engine::ObjectTable::Resolve(id));
}

template <class List>
bool Holds(const List& list, const engine::Object* target) {
    return target && std::any_of(list.begin(), list.end(),
                                 [target](const auto& ref) { return ref.Get() == target; });
}

}  // namespace

MonsterManager* ManagerOf(const RoleBase& role) {
    if (MonsterManager* manager = role.monsterManager.Get()) {
        return manager;
    }
    const CombatServices* services = CombatServices::Find(role.scene());
    return services ? services->monsters() : nullptr;
}

void MonsterManager::Awake() {
    _instance = this;
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->monstersSlot().Set(this, *this);
    }
}

void MonsterManager::Start() {
    if (!Hero()) {
        engine::Log::Error("MonsterManager on " + gameObject().name() +
                           ": no hero (field 'player'); strikes and places use x 0");
    }
}

// Clears the shared pointer only while it still names this manager, so a newer one that replaced
// it in Awake stays registered.
void MonsterManager::OnDestroy() {
    if (_instance.Get() == this) {
        _instance.Reset();
    }
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->monstersSlot().Clear(this);
    }
}

RoleBase* MonsterManager::Hero() const {
    return AsRole(player.Id());
}

float MonsterManager::PlayerX() const {
    const RoleBase* hero = Hero();
    return hero ? hero->LocalX() : 0.0f;
}

void MonsterManager::PublishMonstersLeft() {
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->events().Publish(MonstersLeftChanged{std::max(curMonstersTotNum, 0)});
    }
}

void MonsterManager::Update() {
    // A monster destroyed by something else than its death (a script, say) leaves the
    // line too, so the level can still end.
    const size_t before = MonsterList.size();
    std::erase_if(MonsterList, [](const engine::Ref<RoleBase>& m) { return !m; });
    // Comparing with the old size limits this to the frame in which the last entry goes; an empty
    // field would otherwise start a check every frame.
    if (before != MonsterList.size() && MonsterList.empty()) {
        StartDelayedLevelCheck();
    }

    // The timer runs on below zero while the field is too full, so a check comes as soon as there
    // is room. The limit is tested per group: with maxAliveForSpawn 3, three living monsters still
    // admit a group of two, making five.
    checkTimer -= scene().time().deltaTime;
    if (checkTimer <= 0 && static_cast<int>(MonsterList.size()) <= maxAliveForSpawn) {
        ExcGenerateMonsters();
        checkTimer = checkGenerateMonstersInterval;
    }
}

// With no wave pending, the delayed check started here is what asks the new handler for its first
// wave.
void MonsterManager::AddLuaMonsterHandle(std::function<void(int level)> handler) {
    luaMonsterHandleFunc = std::move(handler);
    StartDelayedLevelCheck();
}

void MonsterManager::OnAddMonsterList(const std::string& sQueue) {
    curMonsterQueue.emplace();
    curMonstersTotNum = 0;
    WaveParse wave = ParseWaveString(sQueue);
    for (const std::string& error : wave.errors) {
        engine::Log::Error("MonsterManager.OnAddMonsterList: " + error);
    }
    for (WaveEntry& entry : wave.entries) {
        // Counts monsters and not groups. The entry has to be read here because the next line
        // moves it away.
        curMonstersTotNum += static_cast<int>(TemplateKinds(entry.TemplateNumber()).size());
        curMonsterQueue->push_back(std::move(entry));
    }
    PublishMonstersLeft();
}

// While groups are pending the level stays as it is, so an early call does nothing unless IsImmed
// asks for a spawn.
void MonsterManager::CheckGenerateMonsters(bool IsImmed) {
    if (!curMonsterQueue || curMonsterQueue->empty()) {
        if (!luaMonsterHandleFunc) {
            return;
        }
        CombatServices* services = CombatServices::Find(scene());
        FightLevel* fight = services ? services->fight() : nullptr;
        if (!fight) {
            engine::Log::Error("MonsterManager: no CombatManager, the level cannot advance");
            return;
        }
        const int level = fight->AdvanceLevel();
        // A copy: the handler may register another one.
        auto handler = luaMonsterHandleFunc;
        handler(level);
        if (!curMonsterQueue || curMonsterQueue->empty()) {
            engine::Log::Error("MonsterManager: the wave handler gave no wave for level " +
                               std::to_string(level) + "; the level waits for the next wave");
        }
    }
    if (IsImmed && curMonsterQueue && !curMonsterQueue->empty()) {
        SpawnHead();
    }
}

void MonsterManager::ExcGenerateMonsters() {
    if (!curMonsterQueue || curMonsterQueue->empty()) {
        return;
    }
    WaveEntry& head = curMonsterQueue->front();
    // This runs once per interval, so the interval is taken off and not the frame time: at 0.1, a
    // delay of 0.25 is used up on the third check. Only the head counts down, so a group's delay
    // starts after the one before it has spawned.
    head.values[1] -= checkGenerateMonstersInterval;
    if (head.values[1] <= 0) {
        SpawnHead();
    }
}

// Needs a non-empty queue. The side follows the number of groups before the removal, so sides
// alternate: 3 pending gives right, 2 left, 1 right. The template number is copied out first
// because the erase destroys the head.
void MonsterManager::SpawnHead() {
    const bool isLeft = curMonsterQueue->size() % 2 == 0;
    const int tempIdx = curMonsterQueue->front().TemplateNumber();
    curMonsterQueue->erase(curMonsterQueue->begin());
    AddMonster(isLeft, tempIdx);
}

void MonsterManager::AddMonster(bool isLeft, int tempIdx) {
    const std::vector<int>& kinds = TemplateKinds(tempIdx);
    if (kinds.empty()) {
        engine::Log::Error("MonsterManager.AddMonster: no group template " +
                           std::to_string(tempIdx));
        return;
    }
    const float px = PlayerX();
    const float a = SpawnDistance(tempIdx);
    CombatServices* services = CombatServices::Of(*this);
    for (size_t i = 0; i < kinds.size(); ++i) {
        RoleBase* original = nullptr;
        if (kinds[i] == 2) {
            original = AsRole(monster2.Id());
        } else if (kinds[i] == 1) {
            original = AsRole(monster1.Id());
        } else {
            original = AsRole(monster3.Id());
        }
        if (!original) {
            engine::Log::Error("MonsterManager: no template for monster kind " +
                               std::to_string(kinds[i]));
            continue;
        }
        engine::GameObject* copy = engine::Instantiate(original->gameObject(), &gameObject());
        RoleBase* role = copy ? copy->GetComponent<RoleBase>() : nullptr;
        if (!role) {
            engine::Log::Error("MonsterManager: the template " + original->gameObject().name() +
                               " cannot be copied");
            continue;
        }
        const int number =
            services && services->random() ? services->random()->RangeInt(0, 100) : 0;
        copy->SetName("MM" + std::to_string(number));
        // Members of a group line up outwards, 5 apart. With the hero at 2 and a distance of 10, a
        // left group stands at -8, -13 and so on.
        const float offset = a + 5.0f * static_cast<float>(i);
        copy->transform().SetLocalPosition({isLeft ? px - offset : px + offset, 0, 0});
        role->SetFlip(isLeft ? -1.0f : 1.0f);
        MonsterList.emplace_back(role);
        copy->SetActive(true);
    }
}

void MonsterManager::ResetData() {
    // A reset starts the fight afresh: a level check still waiting from before would
    // raise the level over the new wave.
    StopAllTasks();
    // Destroyed directly and not through RemoveMonster, so a reset shows no kill bursts and
    // publishes no MonsterRemoved.
    for (const engine::Ref<RoleBase>& monster : MonsterList) {
        if (RoleBase* role = monster.Get()) {
            scene().Destroy(role->gameObject());
        }
    }
    curMonsterQueue.reset();
    curMonstersTotNum = 0;
    MonsterList = {};
    MonsterBeAttackList = {};
    MonsterBeSkillAttackList = {};
    PlayerBeAttackList = {};
    CheckGenerateMonsters(false);
    // The delayed check is the retry for a handler that gave no wave. Once a wave is in
    // hand it would find the queue emptied by the first spawns and raise the level again
    // with the restarted level's monsters still on the field.
    if (!curMonsterQueue || curMonsterQueue->empty()) {
        StartDelayedLevelCheck();
    }
}

// A dying monster calls this while its object still exists to play the death clip. Leaving the
// list now frees its place in line at once, and its later destruction goes unnoticed by Update. A
// null rb still publishes both events and tests the list.
void MonsterManager::RemoveMonster(RoleBase* rb) {
    if (FightFlags::IsUseVibrate) {
        GameTools::SetVibrator();
    }
    CombatServices* services = CombatServices::Find(scene());
    MonsterRemoved removed;
    removed.role = rb;
    if (rb) {
        rb->ShowShadow(false);
        RemoveFirst(MonsterList, rb);
        curMonstersTotNum -= 1;
        RemovePlayerBeAttState(&rb->gameObject());
        removed.isMonster = dynamic_cast<MonsterBase*>(rb) != nullptr;
        removed.x = rb->LocalX();
        const FightLevel* fight = services ? services->fight() : nullptr;
        EffectManager* effects = fight ? fight->Effects() : nullptr;
        if (removed.isMonster && effects) {
            effects->ShowKillBurst(removed.x, kKillBurstY);
        }
    }
    if (services) {
        services->events().Publish(removed);
    }
    PublishMonstersLeft();
    // Groups may still be pending here; the check then finds a filled queue and leaves the level
    // alone.
    if (MonsterList.empty()) {
        StartDelayedLevelCheck();
    }
}

// The cache holds raw pointers, so each call first checks that the ids match in order and that
// every non-null pointer still resolves. An entry cached as null counts as unchanged, which avoids
// a rebuild per call until it is pruned. A later call may refill the vector, so do not keep the
// result.
const std::vector<RoleBase*>& MonsterManager::Resolved() const {
    bool same = resolved_ids_.size() == MonsterList.size();
    for (size_t i = 0; same && i < MonsterList.size(); ++i) {
        // The same id is the same object (ids are never reused); one gone is re-read.
        same = resolved_ids_[i] == MonsterList[i].Id() &&
               (!resolved_[i] || engine::ObjectTable::Resolve(resolved_ids_[i]));
    }
    if (!same) {
        resolved_ids_.clear();
        resolved_.clear();
        for (const engine::Ref<RoleBase>& ref : MonsterList) {
            resolved_ids_.push_back(ref.Id());
            resolved_.push_back(ref.Get());
        }
    }
    return resolved_;
}

int MonsterManager::GetMonsterIndex(const RoleBase& rb) const {
    const float px = PlayerX();
    const float x = rb.LocalX();
    int index = 1;
    for (const RoleBase* other : Resolved()) {
        if (!other) {
            continue;
        }
        const float ox = other->LocalX();
        // Strict comparisons leave out rb itself and give monsters at the same x the same index.
        // With the hero at 0 and monsters at -2, 3 and 5, the one at 5 gets 2 and the others 1.
        if (x < px ? (ox < px && ox > x) : (ox > px && ox < x)) {
            ++index;
        }
    }
    return index;
}

float MonsterManager::GetAttMonsterPosX(bool isLeft) const {
    const float px = PlayerX();
    const RoleBase* nearest = nullptr;
    float best = 0;
    for (const RoleBase* m : Resolved()) {
        if (!m) {
            continue;
        }
        const float x = m->LocalX();
        if (isLeft ? !(x < px) : !(x > px)) {
            continue;
        }
        const float distance = std::fabs(x - px);
        if (!nearest || distance < best) {
            nearest = m;
            best = distance;
        }
    }
    if (!nearest) {
        return 0;
    }
    return isLeft ? nearest->LocalX() + 2 : nearest->LocalX();
}

RoleBase* MonsterManager::GetBackMonster() const {
    return BackMonsterOf(PlayerAttackDirection);
}

// Side 1 is a strike to the left, so its back is on the right; any other value looks left. With
// the hero at 0 and monsters at -1, 4 and 7, side 1 finds 4 and side 2 finds -1.
RoleBase* MonsterManager::BackMonsterOf(int side) const {
    const float px = PlayerX();
    const bool behindOnRight = side == 1;
    RoleBase* found = nullptr;
    for (RoleBase* m : Resolved()) {
        if (!m) {
            continue;
        }
        const float x = m->LocalX();
        if (behindOnRight ? x > px && (!found || x < found->LocalX())
                          : x < px && (!found || x > found->LocalX())) {
            found = m;
        }
    }
    return found;
}

void MonsterManager::AddMonsterBeAttState(engine::GameObject* go) {
    LandStrike(go, PlayerAttackDirection, 0);
}

// The record is made first, even without services, because IsMonsterBeAttacking relies on it to
// refuse further hits until ClearMonsterBeAttState runs.
void MonsterManager::LandStrike(engine::GameObject* go, int side, double amount) {
    MonsterBeAttackList.emplace_back(go);
    CombatServices* services = CombatServices::Find(scene());
    if (!services) {
        return;
    }
    HitLanded hit;
    hit.target = go ? go->GetComponent<RoleBase>() : nullptr;
    hit.side = side;
    hit.amount = amount;
    const RoleBase* hero = Hero();
    hit.armed = hero && hero->IsUseArms;
    services->events().Publish(hit);
}

bool MonsterManager::IsMonsterBeAttacking(const engine::GameObject* monsterGo) const {
    return Holds(MonsterBeAttackList, monsterGo);
}

void MonsterManager::AddPlayerBeAttState(engine::GameObject* monsterGo) {
    PlayerBeAttackList.emplace_back(monsterGo);
}

bool MonsterManager::IsPlayerBeAttacking(const engine::GameObject* monsterGo) const {
    return Holds(PlayerBeAttackList, monsterGo);
}

void MonsterManager::RemovePlayerBeAttState(const engine::GameObject* monsterGo) {
    RemoveFirst(PlayerBeAttackList, monsterGo);
}

void MonsterManager::StartDelayedLevelCheck() {
    StartTask(DelayedLevelCheck(kLevelCheckSeconds));
}

engine::Task MonsterManager::DelayedLevelCheck(float seconds) {
    co_await engine::WaitSeconds{seconds};
    CheckGenerateMonsters(false);
    // Several checks can wait at once, say from a newly registered handler and from the last kill.
    // The first to finish cancels the others, so they do not raise the level again.
    StopAllTasks();
}

}  // namespace combat
