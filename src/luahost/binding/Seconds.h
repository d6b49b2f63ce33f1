#pragma once
// A length of time from a script: a delay, a duration, time passed. A finite number of
// seconds that a float holds, or a Lua error: a NaN or infinite wait never comes due, and
// NaN breaks the order of every timed wait it is queued with.
//
//   void Start(Panel& p, luahost::Seconds delay, LuaFunction f) { p.Start(delay.value, ...); }

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <lua.hpp>

#include "luahost/binding/Stack.h"

namespace luahost {

struct Seconds {
    float value = 0;
};

template <>
struct Stack<Seconds> {
    static Seconds Check(lua_State* L, int index) {
        const lua_Number n = detail::CheckNumber(L, index);
        if (!(std::fabs(n) <= std::numeric_limits<float>::max())) {
            char text[32];
            if (std::isnan(n)) {
                std::snprintf(text, sizeof text, "nan");
            } else {
                std::snprintf(text, sizeof text, "%.14g", n);
            }
            throw ArgError(index, std::string("a finite number of seconds expected, got ") + text);
        }
        return Seconds{static_cast<float>(n)};
    }
    static int Match(lua_State* L, int index) { return Stack<float>::Match(L, index); }
    static void Push(lua_State* L, Seconds s) { Stack<float>::Push(L, s.value); }
    static std::string Name(lua_State* L) { return Stack<float>::Name(L); }
};

}  // namespace luahost
