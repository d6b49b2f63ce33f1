// The hero's buffs in the demo's scene: the shield cancels three real monster hits with
// its counter over his head, and the serum heals in bursts of five every 30 s.

#include <gtest/gtest.h>

#include "../SkillWorld.h"
#include "combat/NumberText.h"

namespace combat::testing {
namespace {

TEST(BuffsTest, TheShieldCancelsThreeHitsThenTheFourthHurts) {
    SkillWorld world;
    Player& hero = world.hero();
    world.Add(10);
    ASSERT_EQ(world.CounterText(), "3/3");
    world.monsters().AddMonster(false, 6);  // a monkey walks in from the right
    // Each change of the counter or of the hero's HP, in order.
    std::vector<std::string> seen;
    std::string counter = "3/3";
    double hp = hero.HP;
    const bool fourHits = world.RunUntil(
        [&] {
            const std::string now = world.counter().activeSelf() ? world.CounterText() : "hidden";
            if (now != counter) {
                seen.push_back(now);
                counter = now;
            }
            if (hero.HP != hp) {
                seen.push_back("hurt " + NumberText(hp - hero.HP));
                hp = hero.HP;
            }
            return hp < 700;
        },
        60);
    ASSERT_TRUE(fourHits);
    EXPECT_EQ(seen, (std::vector<std::string>{"2/3", "1/3", "hidden", "hurt 100"}));
    EXPECT_EQ(world.uses().shieldUses, 3);
    EXPECT_FALSE(world.skills().ExcDefenseBuff()) << "the third use drops the record";
    EXPECT_FALSE(world.shield().enabled());
}

TEST(BuffsTest, ANewPickRefillsTheShield) {
    SkillWorld world;
    world.Add(10);
    world.hero().CheckDefenseCountBuff();
    world.hero().CheckDefenseCountBuff();
    EXPECT_EQ(world.CounterText(), "1/3");
    world.Add(10);
    EXPECT_EQ(world.CounterText(), "3/3");
    EXPECT_EQ(world.shield().CurCount, 3);
}

// The times (seconds after the pick) at which the hero was healed, and by how much.
struct HealLog {
    std::vector<double> times;
    std::vector<double> amounts;
    std::vector<std::string> texts;  // the newest floating text after each heal
};

HealLog RunHeals(SkillWorld& world, double seconds, double start = 0) {
    HealLog log;
    Player& hero = world.hero();
    int heals = world.uses().heals;
    for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
        hero.HP = 100;  // room for every heal
        world.Frames(1);
        if (world.uses().heals != heals) {
            heals = world.uses().heals;
            log.times.push_back(start + frame / 60.0);
            log.amounts.push_back(hero.HP - 100);
            log.texts.push_back(world.FloatTexts().empty() ? "" : world.FloatTexts().back());
        }
    }
    return log;
}

TEST(BuffsTest, TheSerumHealsFiveTimesASecondApartEveryThirtySeconds) {
    SkillWorld world;
    world.Add(9, 1);
    const HealLog log = RunHeals(world, 36);
    ASSERT_EQ(log.times.size(), 10u) << "two bursts";
    // Counted in frames, each second of the burst ends on the frame that reaches it.
    EXPECT_NEAR(log.times[0], 1.0 / 60, 1e-9) << "on the next frame";
    EXPECT_NEAR(log.times[5] - log.times[0], 30, 1.5 / 60) << "from the start of the burst";
    for (size_t i = 0; i < log.times.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 5 != 0) {
            EXPECT_NEAR(log.times[i] - log.times[i - 1], 1, 1.5 / 60);
        }
        EXPECT_EQ(log.amounts[i], 35) << "0.05 x 700";
        EXPECT_EQ(log.texts[i], "+35");
    }
    EXPECT_FLOAT_EQ(world.hero().buff_WoverineSerum->localPosition().z, 2) << "after a burst";
}

TEST(BuffsTest, ARestartDuringABurstPausesItUntilTheNextPick) {
    SkillWorld world;
    world.Add(9, 1);
    HealLog before = RunHeals(world, 1.5);
    ASSERT_EQ(before.times.size(), 2u);
    EXPECT_FLOAT_EQ(world.hero().buff_WoverineSerum->localPosition().z, -2) << "in a burst";
    world.combat().ReStart();
    EXPECT_FALSE(world.serum().enabled());
    EXPECT_TRUE(RunHeals(world, 10).times.empty());
    world.Add(9, 1);  // the registry was emptied: a fresh record, one stack
    HealLog after = RunHeals(world, 3.3);
    ASSERT_EQ(after.times.size(), 4u);
    EXPECT_LT(after.times[0], 1) << "the burst goes on where it stopped";
    EXPECT_NEAR(after.times[1] - after.times[0], 1, 1.5 / 60) << "the three heals left of it";
    EXPECT_NEAR(after.times[2] - after.times[1], 1, 1.5 / 60);
    EXPECT_EQ(after.amounts[0], 35);
    // The pick set the burst clock to 30 s, so a new burst follows on the next frame.
    EXPECT_NEAR(after.times[3] - after.times[2], 1.0 / 60, 0.001);
}

}  // namespace
}  // namespace combat::testing
