/*
 * Publishes the application settings to Lua as static fields, each with a getter and no setter.
 * All but FrameworkRoot take their value straight from AppConst, so a new setting needs its own
 * line here before scripts can read it.
 */
#include "app/lua/AppConstLua.h"

#include <string>
#include <string_view>

#include "base/AppConst.h"
#include "luahost/binding/ClassBinder.h"

namespace luagame {

void BindAppConst(lua_State* L, const PlatformFolders& folders) {
    // Built once and copied into its getter, which therefore does not depend on `folders` after
    // this call. A data folder of "/data" gives "/data/LuaGame".
    std::string frameworkRoot = AppConst::FrameworkRoot(folders.applicationDataFolder);
    // Read-only: the static settings are filled once at start from the settings file.
    luahost::ClassBinder<luahost::NoInstances>(L, "AppConst")
        .StaticField("AppName", [] { return AppConst::AppName; })
        .StaticField("AppPrefix", [] { return AppConst::AppPrefix; })
        .StaticField("AssetDir", [] { return AppConst::AssetDir; })
        .StaticField("ExtName", [] { return AppConst::ExtName; })
        .StaticField("LuaTempDir", [] { return AppConst::LuaTempDir; })
        .StaticField("FrameworkRoot", [frameworkRoot] { return frameworkRoot; })
        .StaticField("UpdateMode", [] { return AppConst::UpdateMode; })
        .StaticField("WebUrl", [] { return AppConst::WebUrl; })
        .StaticField("VersionUrl", [] { return AppConst::VersionUrl; })
        .StaticField("UserId", [] { return AppConst::UserId; })
        .StaticField("SocketPort", [] { return AppConst::SocketPort; })
        .StaticField("SocketAddress", [] { return AppConst::SocketAddress; });
}

}  // namespace luagame
