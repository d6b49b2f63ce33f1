#pragma once
// Util for the Lua game scripts: every operation of Util callable from Lua, as statics
// of the Util table (Util.DataPath, Util.md5(s), Util.CallMethod("Game", "OnInitOK")).

#include <lua.hpp>

#include "util/PlatformFolders.h"

namespace engine {
class Random;
class Scene;
class TypeRegistry;
}  // namespace engine

namespace luagame {

struct UtilLuaContext {
    PlatformFolders folders;
    // Util.Random draws from it.
    engine::Random* random = nullptr;
    // Where the "GameManager" registry lives (CallMethod, ClearMemory).
    engine::Scene* scene = nullptr;
    // The component types Util.Add can make by name; null: the engine's own table.
    const engine::TypeRegistry* types = nullptr;
};

// `random`, `scene` and `types` must outlive the Lua state.
void BindUtil(lua_State* L, UtilLuaContext context);

}  // namespace luagame
