#pragma once
// Pieces of BindGameObjects that live in their own files.

#include <lua.hpp>

namespace engine {
class TypeRegistry;
}

namespace luahost::detail {

// Component, then Transform on it; GameObject must be declared first (its name shows in
// the listing of their properties).
void BindComponentAndTransform(lua_State* L);
// Reflected fields of components from `types` as properties of Component and the
// classes derived from it; listed per reflected type.
void BindReflectedFields(lua_State* L, const engine::TypeRegistry& types);

}  // namespace luahost::detail
