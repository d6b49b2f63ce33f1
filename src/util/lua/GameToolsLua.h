#pragma once
// The scripts' view of GameTools: the global table "GameTools" with every operation, and
// the global enumeration table "ADDRESSFAM" (IPv4 = 0, IPv6 = 1).

#include <memory>

#include <lua.hpp>

#include "util/StringPrefs.h"

// `prefs` holds "udid" for GetUdid; once it is gone GetUdid raises a Lua error.
void BindGameTools(lua_State* L, std::weak_ptr<StringPrefs> prefs);
