#pragma once
// A date-time handed over by a script: a table in the form os.date("*t") gives (local
// time: year, month, day, hour, min, sec). Missing fields count as in os.time: hour 12,
// min and sec 0; year, month and day are required.

#include <ctime>
#include <string>

#include <lua.hpp>

#include "luahost/binding/Stack.h"

namespace luahost {

template <>
struct Stack<std::tm> {
    static std::tm Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TTABLE) {
            ThrowTypeError(L, index, "date table");
        }
        std::tm time{};
        time.tm_year = Field(L, index, "year", -1) - 1900;
        time.tm_mon = Field(L, index, "month", -1) - 1;
        time.tm_mday = Field(L, index, "day", -1);
        time.tm_hour = Field(L, index, "hour", 12);
        time.tm_min = Field(L, index, "min", 0);
        time.tm_sec = Field(L, index, "sec", 0);
        time.tm_isdst = -1;
        return time;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? 1 : 0; }
    static std::string Name(lua_State*) { return "date"; }

private:
    // `fallback` < 0: the field is required.
    static int Field(lua_State* L, int index, const char* name, int fallback) {
        lua_getfield(L, index, name);
        bool present = lua_type(L, -1) == LUA_TNUMBER;
        lua_Number value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        if (!present) {
            if (fallback < 0) {
                throw ArgError(index, std::string("field '") + name + "' missing in date table");
            }
            return fallback;
        }
        return static_cast<int>(value);
    }
};

}  // namespace luahost
