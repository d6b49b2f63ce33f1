// The demo's combat scene driven headless: taps through the HUD, hits as trigger
// contacts, kills, levels.

#include <gtest/gtest.h>

#include "CombatWorld.h"

namespace combat::testing {
namespace {

TEST(CombatSceneTest, TemplateLoadsAndATapKillsAFox) {
    engine::CapturedLog log;
    CombatWorld world;
    ASSERT_NE(world.root, nullptr);
    std::vector<int> levels;
    world.monsters().AddLuaMonsterHandle([&](int level) {
        levels.push_back(level);
        world.monsters().OnAddMonsterList("1|0");
    });
    world.Seconds(3.2);
    ASSERT_EQ(levels, std::vector<int>{1});
    ASSERT_EQ(world.Living().size(), 2u);
    EXPECT_FLOAT_EQ(world.Living()[0]->LocalX(), 23);  // one entry: the right side
    EXPECT_FLOAT_EQ(world.Living()[1]->LocalX(), 28);
    // The fight is paused for 3 s after the level starts; then the foxes walk in.
    ASSERT_TRUE(world.RunUntil([&] { return world.Living()[0]->LocalX() <= 1.21f; }, 20));
    world.Tap(2);
    world.Seconds(0.6);
    EXPECT_EQ(world.Living().size(), 1u) << "one swing kills a fox at level 1";
    EXPECT_EQ(world.services->kills, 1);
    for (const auto& e : log.Entries()) {
        EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
    }
}

}  // namespace
}  // namespace combat::testing
