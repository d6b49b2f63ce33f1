// The Lua host as GameManager starts, runs and closes it: the registry's LuaManager, with
// the script bundles of the data path as its first module loader.

#include "app/GameManager.h"

#include "base/AppConst.h"
#include "engine/log/Log.h"
#include "luahost/managers/LuaManager.h"
#include "script/LuaSourceLoader.h"

namespace luagame {

struct GameManager::LuaHost {
    std::shared_ptr<LuaSourceLoader> loader;
};

GameManager::GameManager(AppServices& services) : services_(services) {}
GameManager::~GameManager() = default;

luahost::LuaManager* GameManager::LuaManager() const {
    return CachedManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName);
}

bool GameManager::StartLuaHost() {
    ++lua_starts_;
    luahost::LuaManager* lua = LuaManager();
    if (!lua) {
        engine::Log::Error("no LuaManager in the registry: the Lua game scripts cannot start");
        return false;
    }
    // In bundle mode a module the script bundles lack is not found at all: no loose file,
    // no file in the working folder and no native library may stand in for signed content.
    if (AppConst::LuaBundleMode) {
        lua->SealLoaders();
    } else {
        lua->AddSearchFolder(DataPath() + "lua");
    }
    lua_ = std::make_unique<LuaHost>();
    lua_->loader = std::make_shared<LuaSourceLoader>();
    lua_->loader->OpenBundles(DataPath());
    LuaSourceLoader::AddTo(*lua, lua_->loader);
    return Succeeded(lua->StartHost());
}

bool GameManager::Succeeded(luahost::CallStatus status) {
    if (status == luahost::CallStatus::Ok || status == luahost::CallStatus::NotFound) {
        return true;
    }
    luahost::LuaManager* lua = LuaManager();
    ReportScriptFailure(lua && !lua->LastError().empty() ? lua->LastError()
                                                         : "the Lua game scripts could not start");
    return false;
}

bool GameManager::RunModule(const std::string& name) {
    luahost::LuaManager* lua = LuaManager();
    if (!lua || !lua->IsRunning()) {
        engine::Log::Error("Lua host not started: cannot run " + name);
        return false;
    }
    return Succeeded(lua->DoFile(name));
}

bool GameManager::CallLua(const std::string& dottedName, std::vector<luahost::LuaValue>* results) {
    luahost::LuaManager* lua = LuaManager();
    if (!lua || !lua->IsRunning()) {
        return false;
    }
    return Succeeded(lua->Invoke(dottedName, {}, results));
}

void GameManager::CloseLuaHost() {
    // At shut-down the registry may be gone already; the Lua state manager is a component
    // of this same object, and looking it up must not make a new registry.
    auto* registry = gameObject().GetComponent<luahost::ManagerRegistry>();
    luahost::LuaManager* lua =
        registry ? registry->GetManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName)
                 : gameObject().GetComponent<luahost::LuaManager>();
    if (lua) {
        lua->Close();
    }
}

}  // namespace luagame
