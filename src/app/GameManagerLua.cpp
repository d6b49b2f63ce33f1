// The Lua host as GameManager starts, runs and closes it.

#include "app/GameManager.h"

#include "engine/log/Log.h"
#include "luahost/LuaState.h"
#include "script/LuaSourceLoader.h"

namespace luagame {

struct GameManager::LuaHost {
    luahost::LuaState state;
    std::shared_ptr<LuaSourceLoader> loader;
};

GameManager::GameManager(AppServices& services) : services_(services) {}
GameManager::~GameManager() = default;

void GameManager::StartLuaHost() {
    ++lua_starts_;
    lua_ = std::make_unique<LuaHost>();
    if (!lua_->state.Start()) {
        return;
    }
    lua_->loader = std::make_shared<LuaSourceLoader>();
    lua_->loader->OpenBundles(DataPath());
    LuaSourceLoader::Install(lua_->state.Raw(), lua_->loader);
    RunModule("Main.lua");
    CallLua("Main");
}

void GameManager::RunModule(const std::string& name) {
    if (!lua_ || !lua_->state.IsOpen()) {
        engine::Log::Error("Lua host not started: cannot run " + name);
        return;
    }
    // Each run executes the module again, as a file run does.
    std::optional<std::string> source = lua_->loader->ReadModule(name);
    if (!source) {
        engine::Log::Error("Lua module not found: " + name);
        return;
    }
    lua_->state.DoString(*source, "@" + name);
}

std::optional<std::vector<luahost::LuaValue>> GameManager::CallLua(const std::string& dottedName) {
    if (!lua_ || !lua_->state.IsOpen()) {
        return std::nullopt;
    }
    return lua_->state.CallFunction(dottedName, {});
}

void GameManager::CloseLuaHost() {
    if (lua_) {
        lua_->state.Close();
    }
}

}  // namespace luagame
