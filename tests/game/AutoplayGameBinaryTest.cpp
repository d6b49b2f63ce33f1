// Ten simulated minutes of --autoplay from the menu: the player drags a role card onto a
// bonus, reaches level 10 or more, picks skills in the panels and fights with them (in the
// summary the uses of more than one striking skill and of a guard), dies, is revived by a
// video and restarts, and nothing in the log is an error. A script only watches.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "autoplay/AutoplayRuns.h"
#include "game/GameScene.h"

namespace game::testing {
namespace {

TEST(AutoplayGameBinaryTest, TenMinutesReachLevelTenPickSkillsDieReviveAndRestart) {
    GameScene scene;
    ASSERT_EQ(scene.warm().code, 0) << scene.warm().Output();
    auto run = scene.Run("observer", "RunFrames = 36000\n" + ReadText(ScenesDir() / "observer.lua"),
                         {"--autoplay", "--seconds", "600"});
    ASSERT_EQ(run.code, 0) << run.Output();
    const std::string log = run.Output();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;

    // Read with sscanf: std::regex warns (maybe-uninitialized) in the sanitizer build.
    const size_t at = log.find("observed: best ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    int best = 0, deaths = 0;
    char skillList[256] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "observed: best %d, skills %255[0-9 ], deaths %d", &best,
                          skillList, &deaths),
              3)
        << line;
    EXPECT_GE(best, 10) << line;
    std::istringstream skills(skillList);
    int picked = 0;
    for (std::string id; skills >> id;) {
        ++picked;
    }
    EXPECT_GE(picked, 2) << line;
    // The skills' own uses, not the monster-power form alone.
    const nlohmann::json uses = autoplay::testing::SummaryOf(run.out)["skillUses"];
    ASSERT_TRUE(uses.is_object()) << run.out;
    EXPECT_GE(autoplay::testing::StrikingKinds(uses), 2) << uses;
    EXPECT_GT(uses["shieldUses"].get<int>() + uses["heals"].get<int>(), 0) << uses;
    EXPECT_GE(deaths, 1) << line;
    for (const char* step :
         {"autoplay: taps \"Play\"", "autoplay: drags a card onto", "autoplay: taps \"Fight!\"",
          "Panels: resurrected", "Panels: restart from the checkpoint"}) {
        EXPECT_NE(log.find(step), std::string::npos) << step;
    }
}

}  // namespace
}  // namespace game::testing
