#pragma once
// Every class of the game's UI hosting and sound for the Lua game scripts: the panel,
// sound and tips managers and the UI components the scripts add and drive.

#include <lua.hpp>

namespace luagame {

// Needs the engine's classes bound first (luahost::BindEngine).
void BindUiClasses(lua_State* L);

}  // namespace luagame
