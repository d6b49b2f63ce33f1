/*
 * Maps level numbers to checkpoints and rewards by remainders alone, without any state.
 */
#include "combat/LevelRules.h"

#include <algorithm>

namespace combat {

int CheckpointLevel(int storedNode) {
    if (storedNode < 15) {
        return 0;
    }
    // Node 17 goes back 2 to 15; node 29 has remainder 14, cut to 5, and resumes at 24.
    return storedNode - std::min(storedNode % 15, 5);
}

LevelReward RewardFor(int level) {
    // The order of the tests decides overlaps: 20 is also divisible by 4 but is an offer, and 16
    // is a drop.
    if (level % 5 == 0) {
        return LevelReward::SkillOffer;
    }
    if (level == 1 || (level >= 2 && (level - 1) % 5 == 0)) {
        return LevelReward::SkillDrop;
    }
    if (level >= 2 && level % 4 == 0) {
        return LevelReward::Answer;
    }
    return LevelReward::None;
}

bool GivesWeapon(int level) {
    return level == 3;
}

double RewardShare(int rewardValue) {
    return static_cast<double>(static_cast<float>(rewardValue) / 100.0f);
}

}  // namespace combat
