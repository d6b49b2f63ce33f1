#include "services/InstallServices.h"

#include <filesystem>

namespace services {

std::unique_ptr<PlayerServices> InstallServices(luagame::Application& app) {
    ServiceParts parts;
    parts.settings = &app.settings();
    parts.engine = &app.engine();
    parts.http = &app.http();
    parts.prefs = &app.prefs();
    // Beside the stored preferences: the content data path is wiped by extraction.
    parts.persistentFolder = std::filesystem::path(app.prefsFile()).parent_path();
    auto services = std::make_unique<PlayerServices>(std::move(parts));
    return services;
}

}  // namespace services
