/*
 * Exposes AppConst to Lua as a table of static fields without instances. Each field is given a
 * getter and no setter, and each Doc() describes the class or field chained just before it, so the
 * two must stay together when fields are moved or added. Apart from FrameworkRoot, the getters
 * read the AppConst members when they run, not when the table is bound.
 */
#include "app/lua/AppConstLua.h"

#include <string>
#include <string_view>

#include "base/AppConst.h"
#include "luahost/binding/ClassBinder.h"

namespace luagame {

void BindAppConst(lua_State* L, const PlatformFolders& folders) {
    // Worked out once from the folder given at binding and captured by value: the getter runs
    // after this function has returned, when this local is gone and `folders` may be too.
    std::string frameworkRoot = AppConst::FrameworkRoot(folders.applicationDataFolder);
    // Read-only: the static settings are filled once at start from the settings file.
    luahost::ClassBinder<luahost::NoInstances>(L, "AppConst")
        .Doc("The application's fixed settings.")
        .StaticField("AppName", [] { return AppConst::AppName; })
        .Doc("The application's name (\"LuaGame\"); its data folder is the name lower-cased.")
        .StaticField("AppPrefix", [] { return AppConst::AppPrefix; })
        .Doc("A prefix for the scripts' own keys (\"LuaGame_\").")
        .StaticField("AssetDir", [] { return AppConst::AssetDir; })
        .Doc("The packaged-content folder and manifest bundle name (\"StreamingAssets\").")
        .StaticField("ExtName", [] { return AppConst::ExtName; })
        .Doc("The asset bundle file extension (\".unity3d\").")
        .StaticField("LuaTempDir", [] { return AppConst::LuaTempDir; })
        .Doc("The Lua host's temporary script folder (\"Lua/\").")
        .StaticField("FrameworkRoot", [frameworkRoot] { return frameworkRoot; })
        .Doc("The application data folder + \"/LuaGame\" (development checks only).")
        .StaticField("UpdateMode", [] { return AppConst::UpdateMode; })
        .Doc("True when the content update is downloaded from the content server.")
        .StaticField("WebUrl", [] { return AppConst::WebUrl; })
        .Doc("The content server's base address, ending in \"/StreamingAssets/\".")
        .StaticField("VersionUrl", [] { return AppConst::VersionUrl; })
        .Doc("The game service's version-check address.")
        .StaticField("UserId", [] { return AppConst::UserId; })
        .Doc("The player's id (empty until set).")
        .StaticField("SocketPort", [] { return AppConst::SocketPort; })
        .Doc("The network manager's port (0: not used).")
        .StaticField("SocketAddress", [] { return AppConst::SocketAddress; })
        .Doc("The network manager's address (empty: not used).");
}

}  // namespace luagame
