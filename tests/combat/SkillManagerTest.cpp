// The skill registry on the demo's hero: what each addition does, stacking by count, the
// level-bound skills' countdown between levels, and the id listing the scripts read.

#include <gtest/gtest.h>

#include "SkillWorld.h"

namespace combat::testing {
namespace {

// One table row: the pick to repeat and the hero's state after the last repeat. With `overlay` 1
// the picks stack; with 0 the count stays at 1 however often the skill is added.
struct Addition {
    const char* name;
    int id;
    int overlay;
    int times;
    // What the hero shows afterwards (the hero starts at 700 HP, attack 100).
    double attack, extra, hp, totHp;
    std::vector<std::string> texts;
};

// Every addition applies its own rate times the count reached so far, so stacked picks add up
// faster than the count. Three small attacks give 100 + 10 + 20 + 30 = 160, while two that do not
// stack give 100 + 10 + 10 = 120. The HP rate works on the starting 700, not on the raised limit:
// two small ones give 700 + 105 + 210 = 1015.
TEST(SkillManagerTest, EachAdditionChangesTheHeroByItsRateTimesTheCount) {
    const std::vector<Addition> cases = {
        {"small attack, stacking",
         1,
         1,
         3,
         160,
         0,
         700,
         700,
         {"Attack +10", "Attack +20", "Attack +30"}},
        {"small attack, not stacking", 1, 0, 2, 120, 0, 700, 700, {"Attack +10", "Attack +10"}},
        {"large attack, stacking", 2, 1, 2, 190, 0, 700, 700, {"Attack +30", "Attack +60"}},
        {"extra attack", 3, 1, 2, 100, 24, 700, 700, {}},
        {"small HP limit", 4, 1, 2, 100, 0, 1015, 1015, {}},
        {"large HP limit", 5, 0, 1, 100, 0, 910, 910, {}},
        {"unknown id", 13, 1, 2, 100, 0, 700, 700, {}},
    };
    for (const Addition& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, since bonuses and counts would otherwise carry over into the
        // next one.
        SkillWorld world;
        for (int i = 0; i < c.times; ++i) {
            world.Add(c.id, c.overlay);
        }
        Player& hero = world.hero();
        EXPECT_EQ(hero.attackValue, c.attack);
        EXPECT_EQ(hero.extraAttackVal, c.extra);
        EXPECT_EQ(hero.HP, c.hp);
        EXPECT_EQ(hero.TotHP, c.totHp);
        EXPECT_EQ(world.FloatTexts(), c.texts);
        // The unknown id counts its stacks too: it is registered even though it changes nothing on
        // the hero.
        EXPECT_EQ(world.skills().GetSkillCount(c.id), c.overlay == 1 ? c.times : 1);
    }
}

TEST(SkillManagerTest, TheLuckyHealHealsOnDrawsOfFifteenOrLess) {
    SkillWorld world;
    // A copy taken before the first addition, so both generators give the same sequence. This
    // holds only while each addition makes exactly one draw from 1 to 100; one more draw anywhere
    // would shift all later results.
    engine::Random mirror = world.random;  // the draws the registry will make
    Player& hero = world.hero();
    hero.HP = 100;
    double expected = 100;
    int heals = 0;
    for (int i = 0; i < 40; ++i) {
        if (mirror.RangeInt(1, 100) <= 15) {
            // Each heal is a tenth of the 700 limit. From 100 HP the ninth one is capped: 660 + 70
            // becomes 700.
            expected = std::min(700.0, expected + 70);
            heals += 1;
        }
        world.Add(6);
    }
    EXPECT_GT(heals, 0) << "the seed draws at least one heal in 40";
    EXPECT_LT(heals, 40);
    EXPECT_EQ(hero.HP, expected);
}

TEST(SkillManagerTest, SkillsTakeTheHerosValuesAtTheMomentOfThePick) {
    SkillWorld world;
    Player& hero = world.hero();
    // Raised first so that the later picks show which value they take: Gempower gets half of 110,
    // which is 55, and Telepathy gets the full 110.
    world.Add(1, 1);  // attack 110
    world.Add(7, 0, 3);
    EXPECT_EQ(world.skills().GetSkill(7)->_addAttack, 55);
    EXPECT_TRUE(world.gempower().enabled());
    EXPECT_EQ(world.gempower().AttVal, 55);
    EXPECT_EQ(world.gempower().LevelCount, 3);

    world.Add(8);
    EXPECT_TRUE(world.telepathy().enabled());
    EXPECT_EQ(world.telepathy().AttVal, 110);

    world.Add(9, 1);
    world.Add(9, 1);
    EXPECT_EQ(world.skills().GetSkill(9)->_addHp, 70) << "0.05 x 700 x two stacks";
    EXPECT_TRUE(world.serum().enabled());
    EXPECT_TRUE(hero.buff_WoverineSerum->gameObject().activeSelf());

    world.Add(10);
    EXPECT_TRUE(world.shield().enabled());
    EXPECT_TRUE(world.counter().activeSelf());
    EXPECT_EQ(world.CounterText(), "3/3");

    world.Add(12);
    const Skill* hammer = world.skills().GetSkill(12);
    EXPECT_EQ(hammer->CDTime, 30);
    EXPECT_EQ(hammer->_addAttack, 110);
    EXPECT_TRUE(world.hammer().enabled());
    EXPECT_EQ(world.hammer().releaseSingIdx, 1) << "a volley starts at the pick";

    world.Add(13);
    EXPECT_NE(world.skills().GetSkill(13), nullptr);
    EXPECT_EQ(world.skills().GetPlayerHaveSkillIds(), "1,7,8,9,10,12,");
}

// The cost is 15% of the total HP, not of the current HP, and is cut so that 1 HP stays. At 700 it
// is 105, leaving 595; at 50 the same 105 would kill, so only 49 is taken; at 1 nothing is taken.
TEST(SkillManagerTest, PowerofMonsterCostsHitPointsButLeavesOne) {
    struct Case {
        double hp;
        double addHp;
        double hpAfter;
    };
    // The rate is the single-precision 0.15, widened.
    for (const Case& c :
         {Case{700, -static_cast<double>(0.15f) * 700, 595}, Case{50, -49, 1}, Case{1, 0, 1}}) {
        SCOPED_TRACE(c.hp);
        SkillWorld world;
        Player& hero = world.hero();
        hero.HP = c.hp;
        world.Add(11, 0, 2);
        const Skill* power = world.skills().GetSkill(11);
        EXPECT_EQ(power->_addHp, c.addHp);
        EXPECT_DOUBLE_EQ(power->_addAttack, static_cast<double>(0.3f) * 100);
        EXPECT_EQ(hero.HP, c.hpAfter);
        // The widened 0.3f gives slightly more than 30 in the record, but the hero's bonus is
        // exactly 30, so it is rounded on the way.
        EXPECT_EQ(hero.skillAddAttackVal, 30);
        EXPECT_EQ(hero.GetBaseAttackVal(), 130);
        EXPECT_EQ(hero.skeletonAnimation->skeleton()->skinName(), "Green");
        EXPECT_TRUE(hero.skill_PowerofMonster_Anim->gameObject().activeSelf());
    }
}

TEST(SkillManagerTest, GempowerAndPowerofMonsterLastTheirLevels) {
    SkillWorld world;
    Player& hero = world.hero();
    world.Add(7, 0, 2);
    world.Add(11, 0, 2);
    // A level start takes one off both durations of 2. The 3.2 s let the level's start play out
    // before the counts are read.
    world.combat().UpdateCurLevel();
    world.Seconds(3.2);
    EXPECT_EQ(world.skills().GetSkillActualeffect(7), 1);
    EXPECT_EQ(world.skills().GetSkillActualeffect(11), 1);
    EXPECT_EQ(hero.skillAddAttackVal, 30);
    EXPECT_TRUE(hero.CheckSkill_Gempower());

    world.combat().UpdateCurLevel();
    world.Seconds(3.2);
    EXPECT_EQ(world.skills().GetSkill(7), nullptr);
    EXPECT_EQ(world.skills().GetSkill(11), nullptr);
    EXPECT_EQ(hero.skillAddAttackVal, 0) << "the form ends with its levels";
    EXPECT_EQ(hero.skeletonAnimation->skeleton()->skinName(), "putong");
    EXPECT_EQ(world.gempower().LevelCount, 2) << "the component learns it at its next cast";
    // The component still holds 2 from before the registry dropped the skill. This cast finds the
    // skill gone, so it blasts once more, sets the count to 0 and switches itself off.
    hero.ReleaseSkillGempower();
    EXPECT_EQ(world.uses().blasts, 1) << "one last blast";
    EXPECT_EQ(world.gempower().LevelCount, 0);
    EXPECT_FALSE(world.gempower().enabled());
    EXPECT_FALSE(hero.CheckSkill_Gempower());
}

TEST(SkillManagerTest, GempowerWithoutDurationCastsOnceAndStops) {
    SkillWorld world;
    world.Add(7, 0, 0);
    // A duration of 0 shows as 10 on the component, but that does not mean ten casts: the first
    // cast already ends it.
    EXPECT_EQ(world.gempower().LevelCount, 10);
    world.hero().ReleaseSkillGempower();
    EXPECT_EQ(world.uses().blasts, 1);
    EXPECT_FALSE(world.gempower().enabled());
}

TEST(SkillManagerTest, TheIdListingIsAscendingWithATrailingComma) {
    SkillWorld world;
    EXPECT_EQ(world.skills().GetPlayerHaveSkillIds(), "");
    // Added out of order on purpose. Sorted as text, 12 would come before 2, so the expected
    // "2,12," proves the ids are compared as numbers.
    world.Add(12);
    world.Add(2);
    world.Add(13);
    EXPECT_EQ(world.skills().GetPlayerHaveSkillIds(), "2,12,") << "numeric order, 13 left out";
    world.skills().RemoveSkill(12);
    world.skills().UseOnceSkillActualeffect(2);  // no duration: spent at once
    EXPECT_EQ(world.skills().GetPlayerHaveSkillIds(), "");
    world.skills().ReleaseSKill(9);  // not registered: nothing
    world.skills().UseOnceSkillActualeffect(9);
    EXPECT_EQ(world.skills().GetSkillCount(9), 0);
}

}  // namespace
}  // namespace combat::testing
