#pragma once
// ResourceManager for the Lua game scripts, reached through the registry
// (ManagerRegistry.GetManager("ResourceManager")). A script's callback is called once
// with a table of the loaded assets in the order asked (nil where the bundle lacks one),
// then released:
//
//   res:LoadPrefab("ui/main", {"MainPanel", "Icon"}, function(assets) ... end)

#include <lua.hpp>

#include "luahost/binding/Stack.h"
#include "luahost/engine/EngineHandles.h"
#include "resources/ResourceManager.h"

template <>
struct luahost::HandleTraits<luagame::ResourceManager>
    : luahost::EngineObjectHandle<luagame::ResourceManager> {};

namespace luagame {

// An asset handed to a script (a texture, clip, material or text): shares the loaded
// asset, never copies it. Templates reach scripts as their root GameObject instead, to
// be copied with GameObject.Instantiate.
struct LuaAsset {
    AssetPtr asset;
};

// The callback argument of a load: a table with one entry per name asked for (nil where
// the bundle lacks it).
struct ScriptAssets {
    const ResourceManager::Assets* assets = nullptr;
};

// LoadedAsset and ResourceManager; needs Component bound first (BindGameObjects).
void BindResourceManager(lua_State* L);

}  // namespace luagame

template <>
struct luahost::Stack<luagame::ScriptAssets> {
    static void Push(lua_State* L, const luagame::ScriptAssets& list);
    static std::string Name(lua_State*) { return "table"; }
};
