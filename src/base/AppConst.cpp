/*
 * Fills the static settings, overwriting them all on each call, and derives folder names from
 * AppName.
 */
#include "base/AppConst.h"

#include "base/Settings.h"
#include "engine/core/Text.h"

namespace luagame {

void AppConst::ApplySettings(const Settings& settings) {
    UpdateMode = settings.GetBool("content.update_mode", false);
    WebUrl = settings.GetString("content.web_url", "");
    VersionUrl = settings.GetString("service.host", "") + std::string(VersionPath);
    UserId = settings.GetString("app.user_id", "");
    SocketPort = settings.GetInt("app.socket_port", 0);
    SocketAddress = settings.GetString("app.socket_address", "");
}

std::string AppConst::FrameworkRoot(std::string_view applicationDataFolder) {
    // The slash is added here, so the folder comes without one: "/data" gives "/data/LuaGame".
    return std::string(applicationDataFolder) + "/" + std::string(AppName);
}

std::string AppConst::DataFolderName() {
    return engine::Lower(AppName);
}

}  // namespace luagame
