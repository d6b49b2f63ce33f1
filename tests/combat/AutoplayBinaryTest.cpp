// The built binary fights on its own: two headless autoplay runs of two simulated minutes
// reach level 3 or more with kills, and print the same summary.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/Luagame.h"

namespace combat::testing {
namespace {

using testsupport::operator+;

nlohmann::json SummaryOf(const std::string& out) {
    const size_t at = out.rfind("{\"summary\":");
    if (at == std::string::npos) {
        return {};
    }
    return nlohmann::json::parse(out.substr(at, out.find('\n', at) - at))["summary"];
}

TEST(AutoplayBinaryTest, TwoMinutesReachLevelThreeAndRepeatExactly) {
    // The content is extracted once beforehand: extraction runs beside the frames, so a
    // first start reaches the menu after a varying number of frames.
    testsupport::TempDir root;
    auto warm = testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                        std::vector<std::string>{"--frames", "5"});
    ASSERT_EQ(warm.code, 0) << warm.Output();
    std::vector<nlohmann::json> summaries;
    for (int run = 0; run < 2; ++run) {
        const std::string prefs = root.File("prefs" + std::to_string(run) + ".sqlite");
        std::filesystem::copy_file(root.File("prefs.sqlite"), prefs);
        auto result = testsupport::RunLuagame({"--headless", "--data-dir", root.File("data"),
                                               "--prefs", prefs, "--autoplay", "--seconds", "120"});
        ASSERT_EQ(result.code, 0) << result.Output();
        const std::string log = result.Output();
        EXPECT_NE(log.find("Combat: the fight is set up"), std::string::npos);
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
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

TEST(AutoplayBinaryTest, WithoutAutoplayNothingTapsAndTheHeroFallsAtTheFirstLevels) {
    testsupport::TempDir root;
    // Past the menu straight into the fight, without the reward panels (which wait for a
    // pick), then nobody taps.
    std::ofstream(root.File("fight.lua")) << R"(
        Combat.PanelHandler = nil
        Game.PlayNow()
        while Time.time < 59 do coroutine.yield() end
    )";
    auto result = testsupport::RunLuagame(
        testsupport::HeadlessIn(root.Path()) +
        std::vector<std::string>{"--seconds", "60", "--script", root.File("fight.lua")});
    ASSERT_EQ(result.code, 0) << result.Output();
    const nlohmann::json s = SummaryOf(result.out);
    EXPECT_EQ(s["kills"], 0);
    EXPECT_TRUE(s["died"].get<bool>());
    EXPECT_EQ(result.Output().find("[error]"), std::string::npos) << result.Output();
}

}  // namespace
}  // namespace combat::testing
