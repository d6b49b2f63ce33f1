// The built binary fights on its own: two headless autoplay runs of two simulated minutes
// reach level 3 or more with kills, and print the same summary.

#include <gtest/gtest.h>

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
    std::vector<nlohmann::json> summaries;
    for (int run = 0; run < 2; ++run) {
        testsupport::TempDir root;
        auto result =
            testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                    std::vector<std::string>{"--autoplay", "--seconds", "120"});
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
    auto result = testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                          std::vector<std::string>{"--seconds", "60"});
    ASSERT_EQ(result.code, 0) << result.Output();
    const nlohmann::json s = SummaryOf(result.out);
    EXPECT_EQ(s["kills"], 0);
    EXPECT_TRUE(s["died"].get<bool>());
    EXPECT_EQ(result.Output().find("[error]"), std::string::npos) << result.Output();
}

}  // namespace
}  // namespace combat::testing
