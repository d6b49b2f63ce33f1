// Ten simulated minutes of --autoplay from the menu: the player reaches level 10 or more,
// picks skills in the panels and fights with them, dies, is revived by a video and
// restarts, and nothing in the log is an error. A script only watches.

#include <gtest/gtest.h>

#include <regex>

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

    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m,
                                  std::regex("observed: best (\\d+), skills ([\\d ]*), skill hits "
                                             "(\\d+), skill form frames (\\d+), deaths (\\d+)")))
        << log;
    EXPECT_GE(std::stoi(m[1]), 10) << m[0];
    std::istringstream skills(m[2]);
    int picked = 0;
    for (std::string id; skills >> id;) {
        ++picked;
    }
    EXPECT_GE(picked, 2) << m[0];
    EXPECT_GT(std::stoi(m[3]) + std::stoi(m[4]), 0) << "no skill struck: " << m[0];
    EXPECT_GE(std::stoi(m[5]), 1) << m[0];
    for (const char* step : {"autoplay: taps \"Play\"", "autoplay: taps \"Fight!\"",
                             "Panels: resurrected", "Panels: restart from the checkpoint"}) {
        EXPECT_NE(log.find(step), std::string::npos) << step;
    }
}

}  // namespace
}  // namespace game::testing
