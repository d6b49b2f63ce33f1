#pragma once
// A stack traceback built from the debug API alone, so LuaJIT and PUC Lua 5.1 (which has
// no luaL_traceback) give the host the same text:
//
//   <message>
//   stack traceback:
//   	chunk:12: in function 'name'
//   	chunk:30: in main chunk
//   	[C]: ?
//
// Past 22 levels the first 12 and the last 10 are kept, with "\n\t..." between them.

#include <lua.hpp>

namespace luahost {

// Pushes onto L the traceback of `thread` (which may be L) from `level` up; `message`,
// when not null, comes first on a line of its own. Needs five free slots on L, which a C
// function and an error handler always have, even after a stack overflow.
void PushTraceback(lua_State* L, lua_State* thread, const char* message, int level);

}  // namespace luahost
