#pragma once
// The level schedule of a fight: where a restart resumes and what each level start
// offers. Plain functions, shared by CombatManager and its tests.

namespace combat {

// The level a restart resumes from, given the stored level node: 0 below 15, else back
// up to 5 levels but never below the last multiple of 15.
int CheckpointLevel(int storedNode);

// What the between-levels step opens for level `level`.
enum class LevelReward {
    None,
    SkillOffer,  // levels divisible by 5 (0 included)
    SkillDrop,   // level 1 and 6, 11, 16, ...
    Answer,      // other levels divisible by 4
};
LevelReward RewardFor(int level);
// The weapon gift comes in addition, at level 3 only.
bool GivesWeapon(int level);

// reward value / 100 in single precision, widened (15 -> 0.150000006).
double RewardShare(int rewardValue);

}  // namespace combat
