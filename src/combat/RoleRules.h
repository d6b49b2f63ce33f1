#pragma once
// The number rules every fighter shares: rounding of amounts, the level growth of
// monster stats, the stat rows by kind, and the damage rule. Plain functions, so the
// roles and the tests use the same arithmetic.

namespace combat {

// Kind numbers: the hero is -1, the fox 1, the monkey 2, the bird 3.
constexpr int kHeroType = -1;

// Nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// The growth exponent for a role created at `curLevel`: level - 5 once a level is
// running (curLevel >= 1), else -4.
int GrowthPower(int curLevel);

// (floor(power / 100) * 0.01 + 1.01) ^ power in single precision: 1.01 per level for
// powers 1 to 99, 1.02 for 100 to 199, and so on. Only meaningful for power >= 1.
float GrowthFactor(int power);

// The stats a role starts a fight with, before HP is filled up.
struct RoleStats {
    double baseHP = 0;
    double TotHP = 1;
    double attackValue = 100;
    double baseAttValue = 0;
};

// The stats of kind `monsterType` created at `curLevel`, starting from `current` (an
// unknown kind keeps its values, the hero's TotHP never grows). Rounded half to even.
RoleStats StatsFor(int monsterType, int curLevel, RoleStats current);

// The damage rule: HP - hurt, fractions dropped downward, never below 0.
double HpAfterHurt(double hp, double hurtVal);

// The skill attack bonus after adding `val` (rounded half to even), never below 0.
double SkillBonusAfterAdd(double bonus, double val);

}  // namespace combat
