/*
 * Checks the number rules of the fight by calling them directly with values, so no scene has to be
 * built. Stats start from a row per kind of role and are scaled by a growth factor that depends on
 * the level, then rounded. Hurt and skill bonus have a floor at zero. The expected numbers depend
 * on the rounding mode, so a change there shows up in several tests at once.
 */
#include "combat/RoleRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace combat {
namespace {

TEST(RoleRulesTest, RoundingGoesHalfToEven) {
    struct Case {
        double in, out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.4999, 1}, {104.6, 105}, {-0.6, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    }
}

TEST(RoleRulesTest, MonsterStatsGrowWithTheLevel) {
    struct Case {
        int type, level;
        double hp, attack;
    } cases[] = {
        {1, 0, 100, 100},   // before the first level: exponent -4, no growth
        {1, 5, 100, 100},   // exponent 0
        {1, 6, 101, 101},   // 1.01
        {2, 6, 404, 101},   // monkey
        {3, 6, 1212, 202},  // bird
        {1, 15, 110, 110},  // 1.01^10 = 1.1046
    };
    for (const Case& c : cases) {
        RoleStats s = StatsFor(c.type, c.level, {});
        EXPECT_EQ(s.TotHP, c.hp) << "type " << c.type << " level " << c.level;
        if (c.attack > 0) {
            EXPECT_EQ(s.attackValue, c.attack) << "type " << c.type << " level " << c.level;
        }
    }
}

// The base itself rises at power 100: 1.02^100 is about 7.24, so the fox has about 724 HP. With
// base 1.01 it would have about 270.
TEST(RoleRulesTest, GrowthFactorStepsUpEveryHundredLevels) {
    EXPECT_FLOAT_EQ(GrowthFactor(1), 1.01f);
    EXPECT_FLOAT_EQ(GrowthFactor(99), static_cast<float>(std::pow(1.01f, 99.0)));
    // Level 105: power 100, base 1.02.
    EXPECT_FLOAT_EQ(GrowthFactor(100), static_cast<float>(std::pow(1.02f, 100.0)));
    RoleStats fox = StatsFor(1, 105, {});
    EXPECT_EQ(fox.TotHP, std::nearbyint(100.0 * GrowthFactor(100)));
    EXPECT_GT(fox.TotHP, 700);
}

TEST(RoleRulesTest, HeroKeepsItsRowWhateverTheLevel) {
    for (int level : {0, 1, 6, 200}) {
        RoleStats hero = StatsFor(kHeroType, level, {});
        EXPECT_EQ(hero.TotHP, 700);
        EXPECT_EQ(hero.baseHP, 700);
        EXPECT_EQ(hero.attackValue, 100);
        EXPECT_EQ(hero.baseAttValue, 100);
    }
    // An unknown kind keeps what it had; its HP is its base.
    RoleStats odd = StatsFor(7, 0, {50, 9, 33, 0});
    EXPECT_EQ(odd.attackValue, 33);
    EXPECT_EQ(odd.TotHP, 50);
}

TEST(RoleRulesTest, DamageDropsFractionsAndStopsAtZero) {
    // 99.5 is cut to 99, where half-to-even rounding would give 100.
    EXPECT_EQ(HpAfterHurt(100, 0.5), 99);
    EXPECT_EQ(HpAfterHurt(100, 100), 0);
    EXPECT_EQ(HpAfterHurt(100, 1000), 0);
    EXPECT_EQ(HpAfterHurt(100, 0), 100);
}

TEST(RoleRulesTest, SkillBonusRoundsAndNeverGoesNegative) {
    EXPECT_EQ(SkillBonusAfterAdd(60, -1000), 0);
    EXPECT_EQ(SkillBonusAfterAdd(0, 30.5), 30);
    EXPECT_EQ(SkillBonusAfterAdd(10, 2.5), 12);
}

}  // namespace
}  // namespace combat
