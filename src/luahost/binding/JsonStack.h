#pragma once
// JSON documents handed over by scripts. A Lua table becomes JSON (a table with keys
// 1..n an array, any other an object with its keys in sorted order, so the text is
// stable); a string is parsed as JSON text and keeps its member order. Functions,
// userdata, cycles and malformed text are argument errors.

#include <string>

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include "luahost/binding/Stack.h"

namespace luahost {

nlohmann::ordered_json JsonFromLua(lua_State* L, int index);

template <>
struct Stack<nlohmann::ordered_json> {
    static nlohmann::ordered_json Check(lua_State* L, int index) { return JsonFromLua(L, index); }
    static int Match(lua_State* L, int index) {
        int type = lua_type(L, index);
        return type == LUA_TTABLE || type == LUA_TSTRING ? 1 : 0;
    }
    static std::string Name(lua_State*) { return "table|json"; }
};

}  // namespace luahost
