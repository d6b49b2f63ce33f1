#pragma once
// A plain Lua state that has run a chunk with the demo content's scripts at hand for
// `require` (content-src/lua), for the tables the host reads from them.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace testsupport {

using ContentState = std::unique_ptr<lua_State, decltype(&lua_close)>;

inline ContentState RunContentScripts(const std::string& chunk) {
    ContentState L(luaL_newstate(), &lua_close);
    luaL_openlibs(L.get());
    const std::string path = std::string(LUAGAME_SOURCE_DIR) + "/content-src/lua/?.lua";
    lua_getglobal(L.get(), "package");
    lua_pushstring(L.get(), path.c_str());
    lua_setfield(L.get(), -2, "path");
    lua_pop(L.get(), 1);
    if (luaL_dostring(L.get(), chunk.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L.get(), -1);
        lua_pop(L.get(), 1);
    }
    return L;
}

}  // namespace testsupport
