#pragma once
// ResourceManager for the Lua game scripts, reached through the registry
// (ManagerRegistry.GetManager("ResourceManager")). A script's callback is called once
// with a table of the loaded assets in the order asked (nil where the bundle lacks one),
// then released:
//
//   res:LoadPrefab("ui/main", {"MainPanel", "Icon"}, function(assets) ... end)

#include <lua.hpp>

#include "luahost/engine/EngineHandles.h"
#include "resources/ResourceManager.h"

template <>
struct luahost::HandleTraits<luagame::ResourceManager>
    : luahost::EngineObjectHandle<luagame::ResourceManager> {};

namespace luagame {

// An asset handed to a script: shares the loaded bytes, never copies them.
struct LuaAsset {
    AssetPtr asset;
};

// LoadedAsset and ResourceManager; needs Component bound first (BindGameObjects).
void BindResourceManager(lua_State* L);

}  // namespace luagame
