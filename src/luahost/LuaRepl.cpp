#include "luahost/LuaRepl.h"

#include <lua.hpp>

#include "luahost/ProtectedCall.h"

namespace luahost {
namespace {

constexpr const char* kChunkName = "=console";

// An unfinished chunk fails to compile at its end.
bool Unfinished(lua_State* L) {
    size_t size = 0;
    const char* message = lua_tolstring(L, -1, &size);
    const std::string_view eof = "<eof>'";
    return message && std::string_view(message, size).ends_with(eof);
}

// The values from `first` to the top as tostring shows them, tab-separated.
std::string ValuesText(lua_State* L, int first) {
    std::string text;
    const int top = lua_gettop(L);
    for (int i = first; i <= top; ++i) {
        if (!lua_checkstack(L, 3)) {
            text += "\t...";  // more values than the stack has room to show
            break;
        }
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        std::string value;
        if (lua_isfunction(L, -2) && lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) {
            size_t size = 0;
            const char* s = lua_tolstring(L, -1, &size);
            value.assign(s, size);
        } else {
            value = ErrorText(L, i);
        }
        lua_settop(L, top);
        if (i > first) {
            text += '\t';
        }
        text += value;
    }
    return text;
}

}  // namespace

LuaRepl::Reply LuaRepl::Line(lua_State* L, const std::string& line) {
    Reply reply;
    std::string chunk = pending_.empty() ? line : pending_ + "\n" + line;
    pending_.clear();
    if (chunk.starts_with("=")) {
        chunk = "return " + chunk.substr(1);
    }
    const int base = lua_gettop(L);
    PushErrorHandler(L);
    // Through an identity function: a plain "return f()" is a tail call, and the error of
    // f would lose the console's line.
    const std::string expression = "return (function(...) return ... end)(" + chunk + "\n)";
    if (luaL_loadbuffer(L, expression.data(), expression.size(), kChunkName) != 0) {
        lua_pop(L, 1);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), kChunkName) != 0) {
            if (Unfinished(L)) {
                pending_ = chunk;
                reply.incomplete = true;
            } else {
                reply.error = true;
                reply.text = ErrorText(L, -1);
            }
            lua_settop(L, base);
            return reply;
        }
    }
    if (lua_pcall(L, 0, LUA_MULTRET, base + 1) != 0) {
        reply.error = true;
        reply.text = ErrorText(L, -1);
    } else {
        reply.text = ValuesText(L, base + 2);
    }
    lua_settop(L, base);
    return reply;
}

}  // namespace luahost
