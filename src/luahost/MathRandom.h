#pragma once
// math.random and math.randomseed of our own, the same numbers on every runtime: LuaJIT has
// a generator of its own and PUC Lua uses the C library's rand(), so the same script would
// draw differently natively, in the browser and under the other runtime. Each state keeps
// its own generator, started from the same fixed seed, so a run draws as the last did
// until a script calls math.randomseed.

#include <lua.hpp>

namespace luahost {

// Replaces math.random and math.randomseed of L (its math library must be open). The
// arguments are Lua 5.1's: random() a float in [0, 1), random(m) a whole number in [1, m],
// random(m, n) one in [m, n]; randomseed(x) restarts the draw from x.
void InstallMathRandom(lua_State* L);

}  // namespace luahost
