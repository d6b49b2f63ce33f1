#pragma once
// AppConst for the Lua game scripts: the settings they read, as fields of the AppConst
// table (AppConst.AppName, AppConst.WebUrl, ...).

#include <lua.hpp>

#include "util/PlatformFolders.h"

namespace luagame {

void BindAppConst(lua_State* L, const PlatformFolders& folders);

}  // namespace luagame
