#pragma once
// The start-up classes for the Lua game scripts: GameManager, DefultObjectManager and
// LoadingComponent as handle classes (a destroyed one is a clear Lua error), and the
// registry lookup through which scripts reach the managers:
//
//   local game = ManagerRegistry.GetManager("GameManager")
//   game:GetLoading():CloseLoading()
//   local roots = DefultObjectManager.getInstance()

#include <lua.hpp>

#include "app/GameManager.h"
#include "app/LoadingComponent.h"
#include "base/DefultObjectManager.h"
#include "luahost/engine/EngineHandles.h"

namespace engine {
class Scene;
}

template <>
struct luahost::HandleTraits<luagame::GameManager>
    : luahost::EngineObjectHandle<luagame::GameManager> {};
template <>
struct luahost::HandleTraits<luagame::DefultObjectManager>
    : luahost::EngineObjectHandle<luagame::DefultObjectManager> {};
template <>
struct luahost::HandleTraits<luagame::LoadingComponent>
    : luahost::EngineObjectHandle<luagame::LoadingComponent> {};

namespace luagame {

// Each needs Component, GameObject and Transform bound first (luahost::BindGameObjects).
void BindLoadingComponent(lua_State* L);
void BindDefultObjectManager(lua_State* L);
void BindGameManager(lua_State* L);

// The registry lookup of `scene`, the Lua host's managers, ResourceManager and the three
// classes above.
void BindStartupClasses(lua_State* L, engine::Scene& scene);

}  // namespace luagame
