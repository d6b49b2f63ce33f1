// The built binary's autoplay picks the rewards of the fight on the game's panels and the
// skills act: five simulated minutes show in the log and in the summary picks, blasts,
// strikes, volleys and the monkeys' falling attacks. Without the panels the scripts take
// the rewards themselves: the serum heals and Telepathy strikes.

#include "combat/AutoplayRuns.h"

namespace combat::testing {
namespace {

class SkillsAutoplayBinaryTest : public AutoplayRuns {};

TEST_F(SkillsAutoplayBinaryTest, FiveMinutesPickAndUseTheSkillsThatStrike) {
    auto result = Run({"--autoplay", "--seconds", "300"});
    ExpectLines(result, {"Panels: the skill drop offers", "Panels: SkillDrop picked skill",
                         "Panels: SkillOffer picked skill 11", "Skills: Gempower blast at x",
                         "Skills: Telepathy strike", "Skills: ThorsHammer volley"});
    const nlohmann::json summary = SummaryOf(result.out);
    const nlohmann::json& uses = summary["skillUses"];
    ASSERT_TRUE(uses.is_object()) << summary;
    // The offers are dealt fairly, so which guard comes in five minutes is the deal's
    // (the ten-minute run of the game checks that one acts).
    for (const char* kind : {"picks", "blasts", "strikes", "volleys", "hammers", "falls"}) {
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
}  // namespace combat::testing
