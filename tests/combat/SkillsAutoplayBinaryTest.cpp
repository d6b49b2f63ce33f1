// The built binary's autoplay picks the rewards of the fight and the skills act: five
// simulated minutes show in the log and in the summary picks, blasts, strikes, volleys,
// shield uses and heals, and the monkeys' falling attacks.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/Luagame.h"

namespace combat::testing {
namespace {

using testsupport::operator+;

TEST(SkillsAutoplayBinaryTest, FiveMinutesPickAndUseEveryKindOfSkill) {
    testsupport::TempDir root;
    auto result =
        testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                std::vector<std::string>{"--autoplay", "--seconds", "300"});
    ASSERT_EQ(result.code, 0) << result.Output();
    const std::string log = result.Output();
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    for (const char* line :
         {"Skills: the skill drop offers", "Skills: the answer panel gives skill",
          "Skills: picked 11 PowerofMonster (skill offer)", "Skills: Gempower blast at x",
          "Skills: Telepathy strike", "Skills: ThorsHammer volley",
          "Skills: the shield cancels a hit, 2 of 3 left", "Skills: serum heal 5: +"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    const size_t at = result.out.rfind("{\"summary\":");
    ASSERT_NE(at, std::string::npos) << result.out;
    const nlohmann::json summary =
        nlohmann::json::parse(result.out.substr(at, result.out.find('\n', at) - at))["summary"];
    const nlohmann::json& uses = summary["skillUses"];
    ASSERT_TRUE(uses.is_object()) << summary;
    for (const char* kind :
         {"picks", "blasts", "strikes", "volleys", "hammers", "shieldUses", "heals", "falls"}) {
        EXPECT_GT(uses[kind].get<int>(), 0) << kind;
    }
    EXPECT_TRUE(summary["skills"].is_string());
}

}  // namespace
}  // namespace combat::testing
