/*
 * Checks the level rules as plain functions, with no scene: where a restart goes back to, which
 * reward a level gives and how a percentage becomes a share.
 */
#include "combat/LevelRules.h"

#include <gtest/gtest.h>

namespace combat {
namespace {

TEST(LevelRulesTest, CheckpointGoesBackAtMostFiveLevelsAndNeverPastAFifteen) {
    // Nodes below 15 fall to 0. 21 goes back five to 16, but 17 stops at 15 because 12 would pass
    // it.
    struct Case {
        int node, level;
    } cases[] = {{0, 0},   {14, 0},  {15, 15}, {17, 15}, {20, 15},
                 {21, 16}, {29, 24}, {30, 30}, {-3, 0},  {44, 39}};
    for (const Case& c : cases) {
        EXPECT_EQ(CheckpointLevel(c.node), c.level) << "node " << c.node;
    }
}

TEST(LevelRulesTest, RewardsFollowTheirPrecedence) {
    std::string offers, drops, answers;
    for (int level = 0; level <= 40; ++level) {
        switch (RewardFor(level)) {
            case LevelReward::SkillOffer:
                offers += std::to_string(level) + " ";
                break;
            case LevelReward::SkillDrop:
                drops += std::to_string(level) + " ";
                break;
            case LevelReward::Answer:
                answers += std::to_string(level) + " ";
                break;
            case LevelReward::None:
                break;
        }
    }
    // Offers come first, then drops: 20 and 40 divide by 4 yet are offers, 16 and 36 are drops, so
    // none of them is an answer.
    EXPECT_EQ(offers, "0 5 10 15 20 25 30 35 40 ");
    EXPECT_EQ(drops, "1 6 11 16 21 26 31 36 ");
    EXPECT_EQ(answers, "4 8 12 24 28 32 ");
    for (int level = 0; level <= 40; ++level) {
        EXPECT_EQ(GivesWeapon(level), level == 3);
    }
}

TEST(LevelRulesTest, RewardShareIsSinglePrecision) {
    // 0.15f widened to double is not the double 0.15, so the comparison must use the float.
    EXPECT_EQ(RewardShare(15), static_cast<double>(0.15f));
    EXPECT_NE(RewardShare(15), 0.15);
    EXPECT_EQ(RewardShare(100), 1.0);
}

}  // namespace
}  // namespace combat
