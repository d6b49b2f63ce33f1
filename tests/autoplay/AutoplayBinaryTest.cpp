// The built binary fights on its own: two headless autoplay runs of two simulated minutes
// reach level 3 or more with kills, and print the same summary.

#include "autoplay/AutoplayRuns.h"

namespace autoplay::testing {
namespace {

class AutoplayBinaryTest : public AutoplayRuns {};

TEST_F(AutoplayBinaryTest, TwoMinutesReachLevelThreeAndRepeatExactly) {
    std::vector<nlohmann::json> summaries;
    for (int run = 0; run < 2; ++run) {
        auto result = Run({"--autoplay", "--seconds", "120"});
        ExpectLines(result, {"Combat: the fight is set up"});
        summaries.push_back(SummaryOf(result.out));
    }
    const nlohmann::json& s = summaries[0];
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["frames"], 7200);
    EXPECT_GE(s["level"].get<int>(), 3);
    EXPECT_GT(s["kills"].get<int>(), 10);
    EXPECT_GT(s["heroHP"].get<double>(), 0);
    EXPECT_EQ(summaries[0], summaries[1]);
}

TEST_F(AutoplayBinaryTest, WithoutAutoplayNothingTapsAndTheHeroFallsAtTheFirstLevels) {
    // Past the menu straight into the fight, without the reward panels (which wait for a
    // pick), then nobody taps.
    auto result = Run({"--seconds", "60"}, R"(
        Combat.PanelHandler = nil
        Game.PlayNow()
        while Time.time < 59 do coroutine.yield() end
    )");
    const nlohmann::json s = SummaryOf(result.out);
    EXPECT_EQ(s["kills"], 0);
    EXPECT_TRUE(s["died"].get<bool>());
}

}  // namespace
}  // namespace autoplay::testing
