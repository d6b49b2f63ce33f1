#pragma once
// Inside a coroutine, LuaJIT lets a function run by pcall or xpcall yield; PUC Lua 5.1 does
// not ("attempt to yield across metamethod/C-call boundary"). A script that waits a frame
// inside a pcall (a --script step guarded against errors) must run on both, so on a
// runtime without it pcall and xpcall get versions that run the function as a coroutine
// of its own and pass its yields on. Outside coroutines they are the runtime's own.
//
// What stays LuaJIT's alone: yielding inside a metamethod or a for-in iterator. Inside
// such a pcall, coroutine.running() is the inner coroutine, and an xpcall handler runs
// after the failed function's frames are gone (debug.traceback() in it shows the caller).

#include <lua.hpp>

namespace luahost {

// Replaces pcall and xpcall of L when its runtime cannot yield across them; false (and
// nothing changed) when it can. The base library must be open.
bool InstallYieldablePcall(lua_State* L);

}  // namespace luahost
