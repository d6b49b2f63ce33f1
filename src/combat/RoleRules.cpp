/*
 * Pure arithmetic for fighters: the level becomes a growth power, the power a factor, and StatsFor
 * applies that factor to the stat row of a monster. The hurt and bonus rules stop at 0.
 */
#include "combat/RoleRules.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace combat {

double RoundHalfEven(double value) {
    // The default rounding mode of the floating-point environment is to nearest, ties
    // to even; say so rather than rely on whoever ran before.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // nearbyint follows the mode just set: 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

int GrowthPower(int curLevel) {
    // Level 6 is the first with a positive power; levels below 1 count like level 1.
    return curLevel >= 1 ? curLevel - 5 : -4;
}

float GrowthFactor(int power) {
    // The integer division raises the base by 0.01 per full hundred: power 50 uses 1.01, power 150
    // uses 1.02.
    const float base = static_cast<float>(power / 100) * 0.01f + 1.01f;
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(power)));
}

RoleStats StatsFor(int monsterType, int curLevel, RoleStats s) {
    switch (monsterType) {
        case kHeroType:
            s.TotHP = s.baseHP = 700;
            s.attackValue = s.baseAttValue = 100;
            break;
        case 1:
            s.baseHP = 100;
            s.attackValue = 100;
            break;
        case 2:
            s.baseHP = 400;
            s.attackValue = 100;
            break;
        case 3:
            s.baseHP = 1200;
            s.attackValue = 200;
            break;
        default:
            break;
    }
    const int power = GrowthPower(curLevel);
    // Heroes are never scaled. At level 10 the power is 5 and the factor about 1.051, so a type 1
    // monster gets 105 HP and attack 105.
    if (monsterType > 0) {
        if (power < 1) {
            s.TotHP = s.baseHP;
        } else {
            const double f = GrowthFactor(power);
            s.TotHP = s.baseHP * f;
            s.attackValue = s.attackValue * f;
        }
    }
    s.TotHP = RoundHalfEven(s.TotHP);
    s.attackValue = RoundHalfEven(s.attackValue);
    return s;
}

double HpAfterHurt(double hp, double hurtVal) {
    // Rounds down, so fractions count against the role: 10 minus 2.5 leaves 7.
    return std::max(std::floor(hp - hurtVal), 0.0);
}

double SkillBonusAfterAdd(double bonus, double val) {
    return std::max(bonus + RoundHalfEven(val), 0.0);
}

}  // namespace combat
