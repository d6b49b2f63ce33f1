// Ten simulated minutes of --autoplay from the menu: the player reaches level 10 or more,
// picks skills in the panels and fights with them, dies, is revived by a video and
// restarts, and nothing in the log is an error. A script only watches.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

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
    int best = 0, hits = 0, formFrames = 0, deaths = 0;
    char skillList[256] = {};
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "observed: best %d, skills %255[0-9 ], skill hits %d, skill form frames "
                          "%d, deaths %d",
                          &best, skillList, &hits, &formFrames, &deaths),
              5)
        << line;
    EXPECT_GE(best, 10) << line;
    std::istringstream skills(skillList);
    int picked = 0;
    for (std::string id; skills >> id;) {
        ++picked;
    }
    EXPECT_GE(picked, 2) << line;
    EXPECT_GT(hits + formFrames, 0) << "no skill struck: " << line;
    EXPECT_GE(deaths, 1) << line;
    for (const char* step : {"autoplay: taps \"Play\"", "autoplay: taps \"Fight!\"",
                             "Panels: resurrected", "Panels: restart from the checkpoint"}) {
        EXPECT_NE(log.find(step), std::string::npos) << step;
    }
}

}  // namespace
}  // namespace game::testing
