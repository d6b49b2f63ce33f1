#pragma once
// ManagerRegistry.GetManager(name) for the scripts: the manager registered under that
// name in `scene`, as its most derived bound class, or nil. The scene must outlive the
// Lua state.

#include <lua.hpp>

namespace engine {
class Scene;
}

namespace luahost {

// Needs Component bound first (BindGameObjects).
void BindManagerRegistry(lua_State* L, engine::Scene& scene);

}  // namespace luahost
