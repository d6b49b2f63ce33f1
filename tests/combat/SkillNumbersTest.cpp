// The skills' numbers come from the content's skill table alone: the registry reads them
// and the panels' texts are formatted from them, a missing or bad entry is named, and a
// skill without its numbers does nothing rather than something made up.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "combat/SkillNumbers.h"
#include "combat/SkillWorld.h"
#include "engine/log/Log.h"
#include "support/ContentScripts.h"

namespace combat::testing {
namespace {

// The content's Skills.lua with `from` replaced by `to`, run.
testsupport::ContentState EditedSkills(const std::string& from, const std::string& to) {
    std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/content-src/lua/Logic/Skills.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    const size_t at = source.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        source.replace(at, from.size(), to);
    }
    return testsupport::RunContentScripts(source);
}

std::string Field(lua_State* L, const std::string& expression) {
    luaL_dostring(L, ("return " + expression).c_str());
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

TEST(SkillNumbersTest, ANumberChangedInTheTableChangesTheTextsAndWhatTheSkillDoes) {
    testsupport::ContentState L = EditedSkills(
        R"(label = "Attack +{attack}%", text = "Adds {attack}% of the base attack", attack = 10})",
        R"(label = "Attack +{attack}%", text = "Adds {attack}% of the base attack", attack = 25})");
    EXPECT_EQ(Field(L.get(), "Skills.Table[1].label"), "Attack +25%");
    EXPECT_EQ(Field(L.get(), "Skills.Table[1].text"), "Adds 25% of the base attack");
    EXPECT_EQ(Field(L.get(), "Skills.Table[1][7]"),
              "Attack +25% of the base attack, more with each pick");
    EXPECT_EQ(Field(L.get(), "Skills.Table[11].text"), "+30% attack for 2 levels, costs 15% HP");
    EXPECT_EQ(Field(L.get(), "Skills.Table[12][7]"), "Every 30 seconds hammers fall on both sides");

    SkillWorld world;
    const SkillNumbers numbers = ReadSkillNumbers(L.get());
    EXPECT_TRUE(numbers.problems.empty());
    world.skills().SetNumbers(numbers);
    world.Add(1);
    EXPECT_EQ(world.hero().attackValue, 125) << "25% of the base attack of 100";
}

TEST(SkillNumbersTest, AMissingOrBadEntryIsNamedAndTheOthersStay) {
    struct Case {
        std::string chunk;  // run after the content's table is loaded
        std::string named;
        int lost;  // the skill left without numbers
    };
    const Case cases[] = {
        {"Skills.Table[4] = nil", "Skills.Table[4] is missing", 4},
        {"Skills.Table[6].chance = nil", "Skills.Table[6].chance is not a number", 6},
        {"Skills.Table[12].cooldown = '30'", "Skills.Table[12].cooldown is not a number", 12},
        {"Skills.Table[2].attack = -5", "Skills.Table[2].attack is -5", 2},
        {"Skills.Table[7].attack = 0/0", "Skills.Table[7].attack is", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        testsupport::ContentState L =
            testsupport::RunContentScripts("require 'Logic/Skills'\n" + c.chunk);
        const SkillNumbers numbers = ReadSkillNumbers(L.get());
        EXPECT_TRUE(numbers.read);
        ASSERT_EQ(numbers.problems.size(), 1u);
        EXPECT_NE(numbers.problems[0].find(c.named), std::string::npos) << numbers.problems[0];
        EXPECT_EQ(numbers.rows.count(c.lost), 0u);
        EXPECT_EQ(numbers.rows.size(), 11u);
        EXPECT_EQ(lua_gettop(L.get()), 0);
    }
    testsupport::ContentState none = testsupport::RunContentScripts("Skills = {}");
    EXPECT_FALSE(ReadSkillNumbers(none.get()).read);
    EXPECT_FALSE(ReadSkillNumbers(nullptr).read);
}

TEST(SkillNumbersTest, ASkillWithoutItsNumbersDoesNothingAndSaysSo) {
    SkillWorld world;
    testsupport::ContentState L = testsupport::RunContentScripts(
        "require 'Logic/Skills'\nSkills.Table[2] = nil\nSkills.Table[5].hp = nil");
    world.skills().SetNumbers(ReadSkillNumbers(L.get()));
    engine::CapturedLog log;
    world.Add(2);
    world.Add(5);
    world.Add(1);
    EXPECT_EQ(world.hero().attackValue, 110) << "only the 10% of skill 1";
    EXPECT_EQ(world.hero().TotHP, 700);
    EXPECT_TRUE(log.Contains("skill 2 has no numbers in Skills.Table; it does nothing"));
    EXPECT_TRUE(log.Contains("skill 5 has no numbers in Skills.Table"));
    EXPECT_EQ(world.skills().GetSkillCount(2), 1) << "still registered, as the scripts asked";
}

}  // namespace
}  // namespace combat::testing
