// A recorded session of a person playing (tests/game/session/session.rec, made by
// scripts/make-session-recording from taps and drags at a human pace) replayed from a
// fresh start: through the menu and the card choice to level 5, a death and the revive
// by video, the pause and the main menu, and a new game from the menu, with no error.

#include <gtest/gtest.h>

#include "game/GameScene.h"

namespace game::testing {
namespace {

TEST(SessionReplayBinaryTest, AHumanSessionReachesLevelFiveRevivesAndGoesBackToTheMenu) {
    testsupport::TempDir root;
    const std::string recording =
        (std::filesystem::path(LUAGAME_SOURCE_DIR) / "tests" / "game" / "session" / "session.rec")
            .string();
    auto run = testsupport::RunLuagame({"--headless", "--data-dir", root.File("data"), "--prefs",
                                        root.File("prefs.sqlite"), "--replay", recording});
    ASSERT_EQ(run.code, 0) << run.Output();
    const std::string log = run.Output();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    // In this order: the level, the revive, the menu, and the new game's first level.
    size_t at = 0;
    for (const char* step : {"Panels: level 5,", "Panels: resurrected at level",
                             "Panels: back to the main menu", "Panels: level 1,"}) {
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos)
            << "the replay misses \"" << step << "\" (re-record with "
            << "scripts/make-session-recording after a change of the game)\n"
            << log;
        at = found;
    }
    EXPECT_NE(log.find("Panels: SkillDrop picked"), std::string::npos) << log;
}

}  // namespace
}  // namespace game::testing
