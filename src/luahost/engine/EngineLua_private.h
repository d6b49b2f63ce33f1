#pragma once
// Pieces of BindGameObjects that live in their own files.

#include <lua.hpp>

namespace luahost::detail {

// Component, then Transform on it; GameObject must be declared first (its name shows in
// the listing of their properties).
void BindComponentAndTransform(lua_State* L);

}  // namespace luahost::detail
