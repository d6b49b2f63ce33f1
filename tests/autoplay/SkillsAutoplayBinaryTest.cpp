// The built binary's autoplay picks the rewards of the fight on the game's panels and the
// skills act: five simulated minutes show a card bonus, the drops and the offer picked, and
// in the summary every kind of skill use and the monkeys' falling attacks. Without the panels the
// scripts take the rewards themselves: the serum heals and Telepathy strikes.

#include "autoplay/AutoplayRuns.h"

namespace autoplay::testing {
namespace {

class SkillsAutoplayBinaryTest : public AutoplayRuns {};

TEST_F(SkillsAutoplayBinaryTest, FiveMinutesPickAndUseTheSkillsThatStrike) {
    auto result = Run({"--autoplay", "--seconds", "300"});
    ExpectLines(result, {"Panels: the skill drop offers", "Panels: SkillDrop picked skill",
                         "Panels: SkillOffer picked skill 11"});
    // The card dropped on the serum's area (a guard the player does not have yet) gives the
    // serum before the first wave, and it heals.
    const std::string log = result.Output();
    const size_t dragged = log.find("autoplay: drags a card onto \"Serum\"");
    const size_t given = log.find("Panels: skill 9 (Serum) added", dragged);
    EXPECT_NE(dragged, std::string::npos);
    EXPECT_LT(given, log.find("Combat: level 1 wave"));
    const nlohmann::json summary = SummaryOf(result.out);
    const nlohmann::json& uses = summary["skillUses"];
    ASSERT_TRUE(uses.is_object()) << summary;
    // The first drops introduce the shield, Telepathy, Gempower and Thor's hammer, and the
    // player takes each: every kind of skill use shows within five minutes.
    ExpectLines(result, {"Panels: SkillDrop picked skill 10", "Panels: SkillDrop picked skill 8",
                         "Panels: SkillDrop picked skill 7", "Panels: SkillDrop picked skill 12"});
    for (const char* kind :
         {"picks", "blasts", "strikes", "volleys", "shieldUses", "heals", "falls"}) {
        EXPECT_GT(uses[kind].get<int>(), 0) << kind;
    }
    EXPECT_TRUE(summary["skills"].is_string());
}

// Without the game's panels the scripts answer the reward codes themselves, with the
// first offer.
TEST_F(SkillsAutoplayBinaryTest, WithoutPanelsTheFirstOfferIsTaken) {
    auto result = Run({"--autoplay", "--seconds", "120"}, R"(
        Combat.PanelHandler = nil
        Game.PlayNow()
        local t = Time.time
        while Time.time - t < 110 do coroutine.yield() end
    )");
    ExpectLines(result, {"Skills: the skill drop offers 1, 9, 2",
                         "Skills: picked 9 WoverineSerum (skill drop)", "Skills: serum heal 1: +35",
                         "Skills: picked 8 Telepathy (reward)", "Skills: Telepathy strike"});
    EXPECT_EQ(result.Output().find("Panels: SkillDrop"), std::string::npos);
}

}  // namespace
}  // namespace autoplay::testing
