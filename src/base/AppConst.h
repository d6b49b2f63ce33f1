#pragma once
// The application settings. Constants are fixed by the build; the static settings are
// filled once at start from the build's settings file (ApplySettings) and then only read.

#include <string>
#include <string_view>

namespace luagame {

class Settings;

struct AppConst {
    static constexpr bool DebugMode = false;
    static constexpr bool ExampleMode = false;
    static constexpr bool LuaByteMode = false;   // scripts are plain source
    static constexpr bool LuaBundleMode = true;  // scripts are read from asset bundles
    static constexpr int TimerInterval = 2;
    static constexpr int GameFrameRate = 60;

    static constexpr std::string_view AppName = "LuaGame";  // lower-cased: the data folder
    static constexpr std::string_view LuaTempDir = "Lua/";
    static constexpr std::string_view AppPrefix = "LuaGame_";
    static constexpr std::string_view ExtName = ".unity3d";  // asset bundle file extension
    static constexpr std::string_view AssetDir = "StreamingAssets";
    static constexpr std::string_view VersionPath = "/version/info?";

    // Static settings, from the settings file.
    static inline bool UpdateMode = false;  // "content.update_mode": enables update downloads
    static inline std::string
        WebUrl;  // "content.web_url": content server, ends "/StreamingAssets/"
    static inline std::string VersionUrl;  // "service.host" + VersionPath
    static inline std::string UserId;      // "app.user_id"
    static inline int SocketPort = 0;  // "app.socket_port"; the network manager is never started
    static inline std::string SocketAddress;  // "app.socket_address"

    // Fills the static settings from `settings`; a missing key leaves the default above.
    static void ApplySettings(const Settings& settings);

    // The engine's application data folder + "/LuaGame"; used by development checks only.
    static std::string FrameworkRoot(std::string_view applicationDataFolder);

    // "luagame": AppName in lower case.
    static std::string DataFolderName();
};

}  // namespace luagame
