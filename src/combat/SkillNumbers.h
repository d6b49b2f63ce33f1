#pragma once
// The numbers behind each skill of the registry (shares in per cent, chances in per cent,
// cooldowns in seconds, counts), read from the content's skill table, Skills.Table, whose rows
// also format the panels' texts from them: one place for a skill's numbers.

#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace combat {

struct SkillNumbers {
    struct Row {
        double attack = 0;    // per cent: of the base attack (1-3, 12), of the attack (7, 8, 11)
        double hp = 0;        // per cent of the base HP, added to the limit (4, 5)
        double heal = 0;      // per cent of the HP limit, healed (6, 9)
        double chance = 0;    // per cent, that the heal comes (6)
        double cost = 0;      // per cent of the HP limit, paid (11)
        double cooldown = 0;  // seconds between two uses (12), between two bursts (9)
        double heals = 0;     // heals in one burst (9), a whole number
        double hits = 0;      // hits cancelled per pick (10), a whole number
    };
    std::map<int, Row> rows;  // by skill id; the ids the registry knows, 1 to 12
    // What is missing or malformed, one line each; the rows hold the rest.
    std::vector<std::string> problems;
    bool read = false;  // false when the scripts hold no skill table
};

// Reads `Skills.Table` of state `L` (raw reads: nothing of the scripts runs).
SkillNumbers ReadSkillNumbers(lua_State* L);

}  // namespace combat
