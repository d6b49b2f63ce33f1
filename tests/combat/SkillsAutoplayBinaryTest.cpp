// The built binary's autoplay picks the rewards of the fight on the game's panels and the
// skills act: five simulated minutes show in the log and in the summary picks, blasts,
// volleys, shield uses and heals, and the monkeys' falling attacks. Without the panels
// the scripts take the rewards themselves, and Telepathy strikes.

#include <gtest/gtest.h>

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

TEST(SkillsAutoplayBinaryTest, FiveMinutesPickAndUseEveryKindOfSkill) {
    testsupport::TempDir root;
    auto result =
        testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                std::vector<std::string>{"--autoplay", "--seconds", "300"});
    ASSERT_EQ(result.code, 0) << result.Output();
    const std::string log = result.Output();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    for (const char* line :
         {"Panels: SkillDrop picked skill", "Panels: SkillOffer picked skill 11",
          "Skills: Gempower blast at x", "Skills: ThorsHammer volley",
          "Skills: the shield cancels a hit, 2 of 3 left", "Skills: serum heal 5: +"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    const nlohmann::json summary = SummaryOf(result.out);
    const nlohmann::json& uses = summary["skillUses"];
    ASSERT_TRUE(uses.is_object()) << summary;
    // Telepathy comes at the fifth drop, and there the player's draw decides.
    for (const char* kind :
         {"picks", "blasts", "volleys", "hammers", "shieldUses", "heals", "falls"}) {
        EXPECT_GT(uses[kind].get<int>(), 0) << kind;
    }
    EXPECT_TRUE(summary["skills"].is_string());
}

// Without the game's panels the scripts answer the reward codes themselves, with the
// first offer.
TEST(SkillsAutoplayBinaryTest, WithoutPanelsTheFirstOfferIsTaken) {
    testsupport::TempDir root;
    std::ofstream(root.File("nopanels.lua")) << R"(
        Combat.PanelHandler = nil
        Game.PlayNow()
        local t = Time.time
        while Time.time - t < 110 do coroutine.yield() end
    )";
    auto result =
        testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                std::vector<std::string>{"--autoplay", "--seconds", "120",
                                                         "--script", root.File("nopanels.lua")});
    ASSERT_EQ(result.code, 0) << result.Output();
    const std::string log = result.Output();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    for (const char* line :
         {"Skills: the skill drop offers 1, 9, 2", "Skills: picked 9 WoverineSerum (skill drop)",
          "Skills: serum heal 1: +35", "Skills: picked 8 Telepathy (reward)",
          "Skills: Telepathy strike"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find("Panels: SkillDrop"), std::string::npos);
}

}  // namespace
}  // namespace combat::testing
