#include "services/InstallServices.h"

#include <filesystem>

#include "app/GameManager.h"
#include "luahost/registry/ManagerRegistry.h"

namespace services {

std::unique_ptr<PlayerServices> InstallServices(luagame::Application& app) {
    ServiceParts parts;
    parts.settings = &app.settings();
    parts.engine = &app.engine();
    parts.http = &app.http();
    parts.prefs = &app.prefs();
    // Beside the stored preferences: the content data path is wiped by extraction.
    parts.persistentFolder = std::filesystem::path(app.prefsFile()).parent_path();
    // The version GameManager holds; 0 until the registry has made it.
    engine::Scene* scene = &app.engine().scene();
    parts.getVersion = [scene] {
        luahost::ManagerRegistry* registry = luahost::ManagerRegistry::Find(*scene);
        auto* game = registry ? registry->GetManager<luagame::GameManager>("GameManager") : nullptr;
        return game ? game->GetGameVersion() : 0;
    };
    auto services = std::make_unique<PlayerServices>(std::move(parts));
    // The bindings themselves stop working once the services are gone.
    app.AddLuaBinder([raw = services.get()](lua_State* L) { raw->BindLua(L); });
    return services;
}

}  // namespace services
