// The monster manager in the demo's combat scene: the attack slot, the hero's questions
// about the nearest monsters, where groups spawn, the spawn check and the level step.

#include "combat/monsters/MonsterManager.h"

#include <gtest/gtest.h>

#include "../CombatWorld.h"

namespace combat::testing {
namespace {

// A world whose monsters stand still (suspended fight), so places stay where set.
struct FrozenWorld : CombatWorld {
    FrozenWorld() {
        Frames(1);
        CombatManager::IsGameSuspend = true;
    }
};

TEST(MonsterManagerTest, SlotIndexAndTheNearestMonstersOnEachSide) {
    FrozenWorld w;
    ASSERT_FLOAT_EQ(w.hero().LocalX(), 0);
    MonsterManager& m = w.monsters();
    EXPECT_EQ(m.GetAttMonsterPosX(true), 0) << "no monster: 0 on both sides";
    EXPECT_EQ(m.GetAttMonsterPosX(false), 0);
    EXPECT_EQ(m.GetBackMonster(), nullptr);

    RoleBase* farLeft = w.Fox(-9);
    RoleBase* left = w.Fox(-5);
    RoleBase* twin = w.Fox(-5);
    RoleBase* right = w.Fox(4);
    RoleBase* farRight = w.Fox(6);
    RoleBase* atHero = w.Fox(0);  // counts as the right side for its slot
    EXPECT_EQ(m.GetMonsterIndex(*left), 1);
    EXPECT_EQ(m.GetMonsterIndex(*twin), 1) << "two at the same x share the slot";
    EXPECT_EQ(m.GetMonsterIndex(*farLeft), 3);
    EXPECT_EQ(m.GetMonsterIndex(*right), 1);
    EXPECT_EQ(m.GetMonsterIndex(*farRight), 2);
    EXPECT_EQ(m.GetMonsterIndex(*atHero), 1) << "at the hero's x: nobody is nearer";

    EXPECT_FLOAT_EQ(m.GetAttMonsterPosX(true), -3) << "the nearest left one, plus 2";
    EXPECT_FLOAT_EQ(m.GetAttMonsterPosX(false), 4);

    m.PlayerAttackDirection = 2;  // striking right: the nearest on the left is behind
    EXPECT_EQ(m.GetBackMonster(), left) << "equal x: the earlier listed";
    m.PlayerAttackDirection = 1;
    EXPECT_EQ(m.GetBackMonster(), right);

    // A monster leaves the line at its lethal hit: the one behind becomes the front.
    m.RemoveMonster(left);
    m.RemoveMonster(twin);
    EXPECT_EQ(m.GetMonsterIndex(*farLeft), 1);
    EXPECT_FLOAT_EQ(m.GetAttMonsterPosX(true), -7);
}

TEST(MonsterManagerTest, AMonsterGoneWhileStillListedIsSkipped) {
    FrozenWorld w;
    MonsterManager& m = w.monsters();
    RoleBase* near = w.Fox(-2);
    RoleBase* far = w.Fox(-6);
    EXPECT_EQ(m.GetMonsterIndex(*far), 2);
    w.engine.scene().DestroyImmediate(near->gameObject());  // a script, say
    EXPECT_EQ(m.GetMonsterIndex(*far), 1);
    EXPECT_FLOAT_EQ(m.GetAttMonsterPosX(true), -4);
    m.PlayerAttackDirection = 2;
    EXPECT_EQ(m.GetBackMonster(), far);
    w.Frames(1);
    EXPECT_EQ(w.monsters().MonsterList.size(), 1u) << "and leaves the list";
}

TEST(MonsterManagerTest, GroupsSpawnInARowOutwardsFromTheirFirstKind) {
    FrozenWorld w;
    MonsterManager& m = w.monsters();
    m.AddMonster(true, 1);
    m.AddMonster(false, 14);
    std::vector<RoleBase*> living = w.Living();
    ASSERT_EQ(living.size(), 5u);
    struct Expect {
        float x;
        const char* type;
        bool flipped;  // facing right, toward the hero on its right
    } expect[] = {{-23, "Monster1", true},
                  {-28, "Monster1", true},
                  {18, "Monster1", false},
                  {23, "Monster2", false},
                  {28, "Monster3", false}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(living[i]->LocalX(), expect[i].x) << i;
        EXPECT_STREQ(living[i]->TypeName(), expect[i].type) << i;
        EXPECT_EQ(living[i]->skeletonAnimation->flipX(), expect[i].flipped) << i;
        EXPECT_EQ(living[i]->transform().parent(), &m.transform());
        EXPECT_EQ(living[i]->gameObject().name().rfind("MM", 0), 0u);
        EXPECT_TRUE(living[i]->gameObject().activeInHierarchy());
    }
    // The template keeps its own place and stays inactive.
    EXPECT_FALSE(m.monster1->gameObject().activeSelf());
}

TEST(MonsterManagerTest, WaveSidesAlternateFromTheEndAndDelaysRunOnlyWhileThreeLive) {
    FrozenWorld w;
    MonsterManager& m = w.monsters();
    // Single monkeys, delays 0, 2 and 2: right, left, right.
    m.OnAddMonsterList("6|0,6|2,6|2");
    EXPECT_EQ(MonsterManager::curMonstersTotNum, 3);
    std::vector<double> spawnedAt;
    std::vector<float> sides;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        w.Frames(1);
        if (w.Living().size() > sides.size()) {
            spawnedAt.push_back(w.engine.time().time);
            sides.push_back(w.Living().back()->LocalX());
        }
    }
    ASSERT_EQ(sides, (std::vector<float>{18, -18, 18}));
    // 20 checks of 0.1 s; a check falls on a whole frame (every 7th at 60 fps).
    EXPECT_NEAR(spawnedAt[1] - spawnedAt[0], 2.33, 0.02);
    EXPECT_NEAR(spawnedAt[2] - spawnedAt[1], 2.33, 0.02);

    // Six foxes at once, then a bird that waits until no more than three live.
    MonsterManager::curMonstersTotNum = 0;
    m.OnAddMonsterList("5|0,11|0");
    w.Frames(12);
    ASSERT_EQ(w.Living().size(), 9u);
    w.Seconds(2);
    EXPECT_EQ(w.Living().size(), 9u) << "no spawn while more than three live";
    auto killOne = [&] {
        RoleBase* fox = w.Living()[3];
        m.RemoveMonster(fox);
        w.engine.scene().Destroy(fox->gameObject());
        w.Frames(1);
    };
    for (int i = 0; i < 5; ++i) {
        killOne();
    }
    EXPECT_EQ(w.Living().size(), 4u) << "four alive: still waiting";
    killOne();
    // Three left: the bird comes on that very frame's check.
    ASSERT_EQ(w.Living().size(), 4u);
    EXPECT_STREQ(w.Living().back()->TypeName(), "Monster3");
}

TEST(MonsterManagerTest, TheLastKillRaisesTheLevelThreeSecondsLaterOnlyWithAnEmptyQueue) {
    CombatWorld w;
    MonsterManager& m = w.monsters();
    std::vector<std::pair<int, double>> asked;
    m.AddLuaMonsterHandle([&](int level) {
        asked.emplace_back(level, w.engine.time().time);
        m.OnAddMonsterList("6|0,6|4");
    });
    EXPECT_TRUE(asked.empty()) << "the first level begins 3 s after registering";
    ASSERT_TRUE(w.RunUntil([&] { return !asked.empty(); }, 4));
    EXPECT_NEAR(asked[0].second, 3.0, 0.05);
    EXPECT_EQ(asked[0].first, 1);
    EXPECT_EQ(w.combat().curLevel, 1);
    ASSERT_TRUE(w.RunUntil([&] { return w.Living().size() == 1; }, 1));

    // Killing the only living monster while a group is queued does not end the level.
    m.RemoveMonster(w.Living()[0]);
    EXPECT_EQ(MonsterManager::curMonstersTotNum, 1);
    w.Seconds(3.5);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_TRUE(w.RunUntil([&] { return w.Living().size() == 1; }, 2));

    m.RemoveMonster(w.Living()[0]);
    const double killed = w.engine.time().time;
    EXPECT_EQ(MonsterManager::curMonstersTotNum, 0);
    ASSERT_TRUE(w.RunUntil([&] { return asked.size() == 2; }, 4));
    EXPECT_EQ(asked[1].first, 2);
    EXPECT_NEAR(asked[1].second - killed, 3.0, 0.05);

    // The hero's death goes through the same removal and lowers the count too.
    const int before = MonsterManager::curMonstersTotNum;
    m.RemoveMonster(&w.hero());
    EXPECT_EQ(MonsterManager::curMonstersTotNum, before - 1);
    EXPECT_EQ(w.services->kills, 2) << "the hero is not a kill";
}

TEST(MonsterManagerTest, AHandlerThatGivesNoWaveIsLoggedAndTheLevelWaits) {
    engine::CapturedLog log;
    CombatWorld w;
    MonsterManager& m = w.monsters();
    int calls = 0;
    m.AddLuaMonsterHandle([&](int) { ++calls; });
    w.Seconds(3.2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "gave no wave for level 1"));
    w.Seconds(10);
    EXPECT_EQ(calls, 1) << "no level is skipped while the field stays empty";
    EXPECT_EQ(w.combat().curLevel, 1);

    // A wave handed later is played; clearing it advances the level as usual.
    m.OnAddMonsterList("11|0");
    ASSERT_TRUE(w.RunUntil([&] { return w.Living().size() == 1; }, 1));
    m.RemoveMonster(w.Living()[0]);
    w.Seconds(3.1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(w.combat().curLevel, 2);

    // Immediate spawning with a queue still empty after the handler spawns nothing.
    m.CheckGenerateMonsters(true);
    EXPECT_EQ(w.combat().curLevel, 3);
    EXPECT_TRUE(w.Living().empty());
}

TEST(MonsterManagerTest, ResetDropsTheFieldAndAsksAtOnceForTheNextLevel) {
    CombatWorld w;
    MonsterManager& m = w.monsters();
    std::vector<int> asked;
    m.AddLuaMonsterHandle([&](int level) {
        asked.push_back(level);
        m.OnAddMonsterList("2|0,2|9");
    });
    ASSERT_TRUE(w.RunUntil([&] { return w.Living().size() == 3; }, 4));
    RoleBase* fox = w.Living()[0];
    engine::Ref<RoleBase> kept = fox;
    m.PlayerBeAttackList.emplace_back(&fox->gameObject());
    m.ResetData();
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_TRUE(m.MonsterList.empty());
    EXPECT_TRUE(m.PlayerBeAttackList.empty());
    ASSERT_TRUE(m.curMonsterQueue.has_value());
    EXPECT_EQ(m.curMonsterQueue->size(), 2u) << "the new level's wave";
    w.Frames(1);
    EXPECT_FALSE(kept) << "the old monsters are destroyed";
}

}  // namespace
}  // namespace combat::testing
