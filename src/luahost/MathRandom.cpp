/*
 * Replaces two functions of Lua's math table with C closures that share one Generator. The
 * generator lives in a userdata that both closures hold as their upvalue, so reseeding through one
 * changes what the other draws next, and Lua's collector owns the memory. Arguments go through Lua
 * doubles, floored before use.
 */
#include "luahost/MathRandom.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace luahost {
namespace {

// xoshiro256**, seeded through splitmix64.
struct Generator {
    uint64_t s[4];

    void Seed(uint64_t seed) {
        // Distinct counters go through a one-to-one mix, so the four words differ and the state
        // cannot be all zero, which xoshiro could never leave.
        for (uint64_t& word : s) {
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    // 53 random bits: every double in [0, 1) this can give is equally likely.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};

Generator& GeneratorOf(lua_State* L) {
    return *static_cast<Generator*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int Random(lua_State* L) {
    // Drawn before the arguments are checked, so a call that raises advances the sequence too.
    const double r = GeneratorOf(L).Unit();
    switch (lua_gettop(L)) {
        case 0:
            lua_pushnumber(L, r);
            return 1;
        case 1: {
            const lua_Number upper = std::floor(luaL_checknumber(L, 1));
            luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
            lua_pushnumber(L, std::floor(r * upper) + 1);
            return 1;
        }
        case 2: {
            const lua_Number lower = std::floor(luaL_checknumber(L, 1));
            const lua_Number upper = std::floor(luaL_checknumber(L, 2));
            luaL_argcheck(L, lower <= upper, 2, "interval is empty");
            // For random(3, 5) with r = 0.9: floor(0.9 * 3) + 3 = 5.
            lua_pushnumber(L, std::floor(r * (upper - lower + 1)) + lower);
            return 1;
        }
        default:
            return luaL_error(L, "wrong number of arguments");
    }
}

int RandomSeed(lua_State* L) {
    const lua_Number seed = luaL_checknumber(L, 1);
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    // Seeds from the double's bits, not its whole part: 1 and 1.5 start different sequences.
    std::memcpy(&bits, &seed, sizeof bits);
    GeneratorOf(L).Seed(bits);
    return 0;
}

}  // namespace

void InstallMathRandom(lua_State* L) {
    lua_getglobal(L, "math");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    auto* generator = new (lua_newuserdata(L, sizeof(Generator))) Generator{};
    generator->Seed(0);
    // Each lua_pushcclosure pops its upvalue, so the first gets a copy and the second the
    // original.
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, Random, 1);
    lua_setfield(L, -3, "random");
    lua_pushcclosure(L, RandomSeed, 1);
    lua_setfield(L, -2, "randomseed");
    lua_pop(L, 1);
}

}  // namespace luahost
