#pragma once
// The monsters of a fight: turns each level's wave from the scripts into timed spawns
// left and right, keeps the living monsters, gives each its place in the line of its
// side (only the front place attacks), keeps the hit lists that let a strike hurt a
// monster once and a monster attack hurt the hero once, answers the hero's questions
// about the nearest monster, counts the monsters left and advances the level when the
// field is clear. Monsters, projectiles and falling attacks are children of this
// object, so every x here is a local x in its frame.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "combat/monsters/WaveString.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace combat {

class RoleBase;
class Player;
class Monster1;
class Monster2;
class Monster3;

class MonsterManager : public engine::Component {
public:
    const char* TypeName() const override { return "MonsterManager"; }

    static inline engine::Ref<MonsterManager> _instance;
    static MonsterManager* Instance() { return _instance.Get(); }

    // Monsters of the current wave not yet killed (shown on the HUD).
    static inline int curMonstersTotNum = 0;

    // The wave group templates, numbered from 1; never changed.
    std::vector<std::string> MonsterListTemplates = TemplateStrings();
    // The pending groups of the current wave, head first; none before the first wave.
    std::optional<std::vector<WaveEntry>> curMonsterQueue;
    engine::Ref<Player> player;
    engine::Ref<Monster1> monster1;  // the templates, copied for each spawn
    engine::Ref<Monster2> monster2;
    engine::Ref<Monster3> monster3;
    std::vector<engine::Ref<RoleBase>> MonsterList;  // living monsters, in spawn order
    std::vector<engine::Ref<engine::GameObject>> MonsterBeAttackList;       // hurt by this strike
    std::vector<engine::Ref<engine::GameObject>> MonsterBeSkillAttackList;  // for the scripts
    std::vector<engine::Ref<engine::GameObject>> PlayerBeAttackList;        // already hurt the hero
    int PlayerAttackDirection = 1;  // side of the hero's current strike: 1 left, 2 right
    // The wave handler of the scripts, called with the new level; it hands the wave
    // back through OnAddMonsterList before it returns.
    std::function<void(int level)> luaMonsterHandleFunc;
    bool IsBeginLevel = true;                    // for the scripts
    float checkGenerateMonstersInterval = 0.1f;  // spawn check period and delay step
    float checkTimer = 0.1f;                     // time to the next spawn check
    // Monsters alive above which no group spawns (the benchmark's stress case lifts it).
    int maxAliveForSpawn = 3;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void AddLuaMonsterHandle(std::function<void(int level)> handler);
    // Replaces the queue with the wave `sQueue`; bad entries are logged and skipped.
    void OnAddMonsterList(const std::string& sQueue);
    // The level step: an empty queue advances the level and asks for the next wave;
    // `IsImmed` then spawns the head group at once.
    void CheckGenerateMonsters(bool IsImmed = false);
    // One spawn check: runs the head group's delay down and spawns it when used up.
    void ExcGenerateMonsters();
    void AddMonster(bool isLeft, int tempIdx);
    void ResetData();
    void RemoveMonster(RoleBase* rb);
    // 1 + the living monsters on rb's side strictly nearer to the hero.
    int GetMonsterIndex(const RoleBase& rb) const;
    // Where the hero strikes to on that side: the nearest monster's x (+ 2 on the left),
    // or 0 when the side is empty.
    float GetAttMonsterPosX(bool isLeft) const;
    // The nearest monster behind the hero's strike, or null: the strike's side read from
    // PlayerAttackDirection (the scripts' door), or given.
    RoleBase* GetBackMonster() const;
    RoleBase* BackMonsterOf(int side) const;

    // The scripts' door: a strike of the hero landed on `go`, its side read from
    // PlayerAttackDirection.
    void AddMonsterBeAttState(engine::GameObject* go);
    // A strike toward `side` landed on `go`, showing `amount`: it cannot hurt `go`
    // again, and the fight hears of it.
    void LandStrike(engine::GameObject* go, int side, double amount);
    bool IsMonsterBeAttacking(const engine::GameObject* monsterGo) const;
    void ClearMonsterBeAttState() { MonsterBeAttackList.clear(); }
    void AddPlayerBeAttState(engine::GameObject* monsterGo);
    bool IsPlayerBeAttacking(const engine::GameObject* monsterGo) const;
    void RemovePlayerBeAttState(const engine::GameObject* monsterGo);

    // The hero's local x (0 without a hero).
    float PlayerX() const;
    // The hero as a fighter, or null.
    RoleBase* Hero() const;

    // MonsterList resolved to pointers (null for a monster gone), kept while the list
    // holds the same monsters: every monster asks for its place each frame, and a
    // checked cast per entry per question made the line's cost grow with the square of
    // the monsters.
    const std::vector<RoleBase*>& Resolved() const;

private:
    void PublishMonstersLeft();
    engine::Task DelayedLevelCheck(float seconds);
    void StartDelayedLevelCheck();
    // Spawns the head group, on the side its place in the queue gives, and drops it.
    void SpawnHead();

    mutable std::vector<engine::ObjectId> resolved_ids_;
    mutable std::vector<RoleBase*> resolved_;
};

// The manager of `role`: its field, or the scene's one when the template left it unset.
MonsterManager* ManagerOf(const RoleBase& role);

}  // namespace combat
