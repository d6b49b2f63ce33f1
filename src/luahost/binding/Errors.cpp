/*
 * Builds the texts of argument errors and turns a caught exception into a Lua error. Capture
 * copies the text into a fixed buffer while the exception still exists, and Raise uses that copy
 * afterwards.
 */
#include "luahost/binding/Errors.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace luahost {

void ThrowTypeError(lua_State* L, int index, std::string_view expected) {
    std::string message(expected);
    message += " expected, got ";
    message += lua_type(L, index) == LUA_TNONE ? "no value" : luaL_typename(L, index);
    throw ArgError(index, std::move(message));
}

namespace detail {

void Capture(PendingError& pending, int arg, const char* text) {
    pending.arg = arg;
    // strncpy leaves no terminator when it cuts a text, so the last byte is set by hand; at most
    // 479 characters survive.
    std::strncpy(pending.text, text, sizeof pending.text - 1);
    pending.text[sizeof pending.text - 1] = '\0';
}

bool HandlingLuaError() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type == nullptr || std::strcmp(type->name(), "P11lua_longjmp") == 0;
}

int Raise(lua_State* L, const PendingError& pending) {
    luaL_where(L, 1);
    if (pending.arg > 0) {
        lua_Debug ar;
        int arg = pending.arg;
        const char* name = "?";
        bool method = false;
        if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar)) {
            if (ar.name) {
                name = ar.name;
            }
            method = ar.namewhat && std::strcmp(ar.namewhat, "method") == 0;
        }
        if (method) {
            // For obj:Move("x"), a bad "x" is at index 2 and reported as #1; a bad obj gives 0,
            // hence "bad self".
            --arg;  // self does not count when called with ':'
        }
        if (arg == 0) {
            lua_pushfstring(L, "calling '%s' on bad self (%s)", name, pending.text);
        } else {
            lua_pushfstring(L, "bad argument #%d to '%s' (%s)", arg, name, pending.text);
        }
    } else {
        lua_pushstring(L, pending.text);
    }
    // Joins the position from luaL_where, which may be empty, with the message.
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace detail
}  // namespace luahost
