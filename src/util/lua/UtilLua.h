#pragma once
// Util for the Lua game scripts: every operation of Util callable from Lua, as statics
// of the Util table (Util.DataPath, Util.md5(s), Util.CallMethod("Game", "OnInitOK")).

#include <functional>
#include <map>
#include <string>

#include <lua.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "util/PlatformFolders.h"

namespace engine {
class Random;
class Scene;
}  // namespace engine

namespace luagame {

struct UtilLuaContext {
    PlatformFolders folders;
    // Util.Random draws from it.
    engine::Random* random = nullptr;
    // Where the "GameManager" registry lives (CallMethod, ClearMemory).
    engine::Scene* scene = nullptr;
    // The component types Util.Add can make, by their script name.
    using Factory = std::function<engine::Component&(engine::GameObject&)>;
    std::map<std::string, Factory, std::less<>> addable;
};

// `random` and `scene` must outlive the Lua state.
void BindUtil(lua_State* L, UtilLuaContext context);

}  // namespace luagame
