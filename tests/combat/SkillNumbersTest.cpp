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

// The content's Skills.lua with each `from` replaced by its `to`, run.
testsupport::ContentState EditedSkills(
    const std::vector<std::pair<std::string, std::string>>& edits) {
    std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/content-src/lua/Logic/Skills.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    for (const auto& [from, to] : edits) {
        // Only the first match is replaced, and each edit works on the text the earlier ones left,
        // so `from` must be long enough to be found first in the intended row.
        const size_t at = source.find(from);
        // An edit that no longer matches the content fails here by name, instead of leaving the
        // test to run on an unchanged table. It is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            source.replace(at, from.size(), to);
        }
    }
    return testsupport::RunContentScripts(source);
}

// The seconds into the run at which the serum healed.
std::vector<double> HealTimes(SkillWorld& world, double seconds) {
    std::vector<double> times;
    // Starts from the present count, so heals before the call are not reported.
    int heals = world.uses().heals;
    // Frames run one by one, so a time is exact to 1/60 s: a heal first seen after frame 90 is
    // recorded as 1.5. Two heals within one frame would give a single entry.
    for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
        world.Frames(1);
        if (world.uses().heals != heals) {
            heals = world.uses().heals;
            times.push_back(frame / 60.0);
        }
    }
    return times;
}

// Evaluates a Lua expression and returns it as text. Numbers are converted, and nil or a table
// gives "". If the expression fails, Lua's error message is the value returned, so a failed
// comparison prints it. The result is popped, which keeps the stack level.
std::string Field(lua_State* L, const std::string& expression) {
    luaL_dostring(L, ("return " + expression).c_str());
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

TEST(SkillNumbersTest, ANumberChangedInTheTableChangesTheTextsAndWhatTheSkillDoes) {
    testsupport::ContentState L = EditedSkills({
        {R"(label = "Attack +{attack}%", text = "Adds {attack}% of the base attack", attack = 10})",
         R"(label = "Attack +{attack}%", text = "Adds {attack}% of the base attack", attack = 25})"},
        {"heals = 5, cooldown = 30}", "heals = 3, cooldown = 20}"},
        {"hits = 3}", "hits = 2}"},
    });
    EXPECT_EQ(Field(L.get(), "Skills.Table[1].label"), "Attack +25%");
    EXPECT_EQ(Field(L.get(), "Skills.Table[1].text"), "Adds 25% of the base attack");
    // The long text in slot 7 follows the edited 25 as well, so the number is written once in the
    // row and filled into each text.
    EXPECT_EQ(Field(L.get(), "Skills.Table[1][7]"),
              "Attack +25% of the base attack, more with each pick");
    EXPECT_EQ(Field(L.get(), "Skills.Table[11].text"), "+30% attack for 2 levels, costs 15% HP");
    EXPECT_EQ(Field(L.get(), "Skills.Table[12][7]"), "Every 30 seconds hammers fall on both sides");

    SkillWorld world;
    const SkillNumbers numbers = ReadSkillNumbers(L.get());
    EXPECT_TRUE(numbers.problems.empty());
    // The numbers must be in place before Add, because a skill applies its effect when it is
    // added: the attack is already checked on the line after.
    world.skills().SetNumbers(numbers);
    world.Add(1);
    EXPECT_EQ(world.hero().attackValue, 125) << "25% of the base attack of 100";

    EXPECT_EQ(Field(L.get(), "Skills.Table[10][7]"), "The next 2 hits do no harm");
    EXPECT_EQ(Field(L.get(), "Skills.Table[10].text"), "Cancels 2 hits");
    world.Add(10);
    EXPECT_EQ(world.CounterText(), "2/2");
    // Each successful check uses up one charge, so the order matters: 2/2, then two blocked hits,
    // then none left.
    EXPECT_TRUE(world.hero().CheckDefenseCountBuff());
    EXPECT_TRUE(world.hero().CheckDefenseCountBuff());
    EXPECT_FALSE(world.hero().CheckDefenseCountBuff()) << "two hits, not three";
    EXPECT_FALSE(world.skills().ExcDefenseBuff());

    EXPECT_EQ(Field(L.get(), "Skills.Table[9][7]"), "3 heals of 5% every 20 seconds");
    world.Add(9, 1);
    // Bursts start 20 s apart and last 2 s, so 24 s holds two whole bursts and ends long before a
    // third.
    const std::vector<double> heals = HealTimes(world, 24);
    ASSERT_EQ(heals.size(), 6u) << "two bursts of three";
    // Times fall on whole frames, so a gap may be off by one; the tolerance of a frame and a half
    // allows for that.
    EXPECT_NEAR(heals[1] - heals[0], 1, 1.5 / 60) << "a second apart";
    EXPECT_NEAR(heals[2] - heals[1], 1, 1.5 / 60);
    // The cooldown is counted from the start of one burst to the start of the next: 20 s from the
    // first heal, which leaves 18 s after the third.
    EXPECT_NEAR(heals[3] - heals[0], 20, 1.5 / 60);
    EXPECT_FLOAT_EQ(world.serum().CDTimeInterval, 20) << "what the scripts see while it waits";

    // The hammer's cooldown is its wait between volleys.
    testsupport::ContentState hammer =
        EditedSkills({{"attack = 100, cooldown = 30}", "attack = 100, cooldown = 10}"}});
    EXPECT_EQ(Field(hammer.get(), "Skills.Table[12][7]"),
              "Every 10 seconds hammers fall on both sides");
    // A fresh world, so that only the hammer runs.
    SkillWorld volleys;
    volleys.skills().SetNumbers(ReadSkillNumbers(hammer.get()));
    volleys.Add(12);
    EXPECT_EQ(volleys.skills().GetSkill(12)->CDTime, 10);
    // With a wait of 10 s two volleys fit into the 20 s limit; with the content's own 30 s the
    // second would not come in time.
    const bool second = volleys.RunUntil([&] { return volleys.uses().volleys == 2; }, 20);
    ASSERT_TRUE(second);
    EXPECT_EQ(volleys.uses().volleys, 2);
}

TEST(SkillNumbersTest, AMissingOrBadEntryIsNamedAndTheOthersStay) {
    struct Case {
        std::string chunk;  // run after the content's table is loaded
        std::string named;
        int lost;  // the skill left without numbers
    };
    // Each case spoils one entry of an otherwise good table. A numeric string is refused although
    // Lua itself would convert it, and a count must be whole and within a bound: 1e9 is refused
    // like 2.5.
    const Case cases[] = {
        {"Skills.Table[4] = nil", "Skills.Table[4] is missing", 4},
        {"Skills.Table[6].chance = nil", "Skills.Table[6].chance is not a number", 6},
        {"Skills.Table[12].cooldown = '30'", "Skills.Table[12].cooldown is not a number", 12},
        {"Skills.Table[2].attack = -5", "Skills.Table[2].attack is -5", 2},
        {"Skills.Table[7].attack = 0/0", "Skills.Table[7].attack is", 7},
        {"Skills.Table[10].hits = nil", "Skills.Table[10].hits is not a number", 10},
        {"Skills.Table[9].heals = 2.5", "Skills.Table[9].heals is 2.500000, not a whole number", 9},
        {"Skills.Table[10].hits = 1e9", "hits is 1000000000.000000, not a whole number", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        testsupport::ContentState L =
            testsupport::RunContentScripts("require 'Logic/Skills'\n" + c.chunk);
        const SkillNumbers numbers = ReadSkillNumbers(L.get());
        // `read` tells that the table was found, not that its rows are good; those are reported in
        // `problems`.
        EXPECT_TRUE(numbers.read);
        ASSERT_EQ(numbers.problems.size(), 1u);
        // Only a part of the message is compared, because the printed form of 0/0 differs between
        // platforms.
        EXPECT_NE(numbers.problems[0].find(c.named), std::string::npos) << numbers.problems[0];
        EXPECT_EQ(numbers.rows.count(c.lost), 0u);
        // One bad field drops its whole row, leaving 11 of the 12 skills; no row is kept half
        // filled.
        EXPECT_EQ(numbers.rows.size(), 11u);
        // The reader must leave the Lua stack as it found it, also on the paths that report a
        // problem.
        EXPECT_EQ(lua_gettop(L.get()), 0);
    }
    // Without Skills.Table, or without a Lua state at all, the result is marked as not read.
    testsupport::ContentState none = testsupport::RunContentScripts("Skills = {}");
    EXPECT_FALSE(ReadSkillNumbers(none.get()).read);
    EXPECT_FALSE(ReadSkillNumbers(nullptr).read);
}

TEST(SkillNumbersTest, ASkillWithoutItsNumbersDoesNothingAndSaysSo) {
    SkillWorld world;
    testsupport::ContentState L = testsupport::RunContentScripts(
        "require 'Logic/Skills'\nSkills.Table[2] = nil\nSkills.Table[5].hp = nil\n"
        "Skills.Table[9].cooldown = nil\nSkills.Table[10].hits = nil");
    world.skills().SetNumbers(ReadSkillNumbers(L.get()));
    // Must exist before the skills are added, since the messages checked below are logged by Add.
    engine::CapturedLog log;
    world.Add(2);
    world.Add(5);
    // Skill 1 still has its row. Added after the two without numbers, it shows that they do not
    // disturb it: 100 + 10% = 110.
    world.Add(1);
    EXPECT_EQ(world.hero().attackValue, 110) << "only the 10% of skill 1";
    EXPECT_EQ(world.hero().TotHP, 700);
    EXPECT_TRUE(log.Contains("skill 2 has no numbers in Skills.Table; it does nothing"));
    EXPECT_TRUE(log.Contains("skill 5 has no numbers in Skills.Table"));
    EXPECT_EQ(world.skills().GetSkillCount(2), 1) << "still registered, as the scripts asked";

    // The buffs without their counts and waits: no shield that blocks forever, no heals.
    world.Add(10);
    world.Add(9);
    EXPECT_TRUE(log.Contains("skill 10 has no numbers in Skills.Table"));
    EXPECT_TRUE(log.Contains("skill 9 has no numbers in Skills.Table"));
    EXPECT_FALSE(world.hero().CheckDefenseCountBuff());
    EXPECT_FALSE(world.counter().activeSelf());
    // 35 s is longer than the content's cooldown of 30 s, so a serum falling back on the usual
    // numbers would have healed by then.
    EXPECT_TRUE(HealTimes(world, 35).empty());
}

}  // namespace
}  // namespace combat::testing
