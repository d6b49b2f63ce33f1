/*
 * Reads the skill numbers out of a Lua state into rows checked against a list of what each skill
 * needs. A skill gets its row only when every field it needs is good; otherwise each fault is
 * noted as a problem line and the other skills are still read. The stack is put back to its
 * starting height before returning.
 */
#include "combat/SkillNumbers.h"

#include <lua.hpp>

#include <cmath>

namespace combat {
namespace {

using Row = SkillNumbers::Row;

// A count above this is a typo, and would not fit the buffs' counters.
constexpr double kMostCount = 1000000;

// Pairs a key in Lua with the Row member it fills, so one loop can read and check each column.
struct Field {
    const char* name;
    double Row::*value;
    bool whole = false;  // a count: fractions are refused
};

// The numbers each skill of the registry needs.
struct Needs {
    int id;
    std::vector<Field> fields;
};

const std::vector<Needs>& AllNeeds() {
    static const std::vector<Needs> needs = {
        {1, {{"attack", &Row::attack}}},
        {2, {{"attack", &Row::attack}}},
        {3, {{"attack", &Row::attack}}},
        {4, {{"hp", &Row::hp}}},
        {5, {{"hp", &Row::hp}}},
        {6, {{"chance", &Row::chance}, {"heal", &Row::heal}}},
        {7, {{"attack", &Row::attack}}},
        {8, {{"attack", &Row::attack}}},
        {9, {{"heal", &Row::heal}, {"heals", &Row::heals, true}, {"cooldown", &Row::cooldown}}},
        {10, {{"hits", &Row::hits, true}}},
        {11, {{"attack", &Row::attack}, {"cost", &Row::cost}}},
        {12, {{"attack", &Row::attack}, {"cooldown", &Row::cooldown}}},
    };
    return needs;
}

// Pushes field `name` of the table at `index` (raw).
void RawField(lua_State* L, int index, const char* name) {
    lua_pushstring(L, name);
    // The pushed key moves a relative index down by one: -1 becomes -2, while a positive index
    // stays.
    lua_rawget(L, index < 0 ? index - 1 : index);
}

std::string Where(int id, const char* field = nullptr) {
    std::string where = "Skills.Table[";
    where += std::to_string(id);
    where += ']';
    if (field) {
        where += '.';
        where += field;
    }
    return where;
}

}  // namespace

SkillNumbers ReadSkillNumbers(lua_State* L) {
    SkillNumbers numbers;
    if (!L) {
        return numbers;
    }
    const int top = lua_gettop(L);
    // Globals are copied to a real slot because RawField shifts negative indexes, which would turn
    // LUA_GLOBALSINDEX into another pseudo-index.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    RawField(L, -1, "Skills");
    if (lua_istable(L, -1)) {
        RawField(L, -1, "Table");
    }
    // Catches a bad Skills as well as a bad Table: in the first case the top is Skills itself.
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return numbers;
    }
    numbers.read = true;
    for (const Needs& needs : AllNeeds()) {
        lua_rawgeti(L, -1, needs.id);
        if (!lua_istable(L, -1)) {
            numbers.problems.push_back(Where(needs.id) + " is missing");
            lua_pop(L, 1);
            continue;
        }
        Row row;
        bool whole = true;
        for (const Field& field : needs.fields) {
            RawField(L, -1, field.name);
            // A numeric string such as "5" is refused, which lua_isnumber would accept.
            const bool number = lua_type(L, -1) == LUA_TNUMBER;
            const double value = number ? lua_tonumber(L, -1) : 0;
            lua_pop(L, 1);
            if (!number) {
                numbers.problems.push_back(Where(needs.id, field.name) + " is not a number");
                whole = false;
            } else if (!std::isfinite(value) || value < 0) {
                numbers.problems.push_back(Where(needs.id, field.name) + " is " +
                                           std::to_string(value) + ", not 0 or more");
                whole = false;
            } else if (field.whole && (value != std::floor(value) || value > kMostCount)) {
                numbers.problems.push_back(Where(needs.id, field.name) + " is " +
                                           std::to_string(value) +
                                           ", not a whole number up to 1000000");
                whole = false;
            } else {
                row.*field.value = value;
            }
        }
        if (whole) {
            // Stored after the whole loop, so one bad field keeps the skill out and the remaining
            // fields are still reported.
            numbers.rows[needs.id] = row;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return numbers;
}

}  // namespace combat
