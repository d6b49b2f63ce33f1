#include "luahost/ProtectedCall.h"

#include <string>

#include "engine/log/Log.h"
#include "luahost/StateLink.h"
#include "luahost/Traceback.h"

namespace luahost {

int TracebackHandler(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
            message = lua_tostring(L, -1);
        } else {
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    PushTraceback(L, L, message, 1);
    return 1;
}

void PushErrorHandler(lua_State* L) {
    auto link = LinkOf(L);
    if (link && link->handlerRef != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, link->handlerRef);
    } else {
        lua_pushcfunction(L, TracebackHandler);
    }
}

namespace detail {

namespace {

int RaiseTooDeep(lua_State* L) {
    return luaL_error(L, "host calls into Lua nested more than %d deep; not called",
                      kMaxHostCallNesting);
}

}  // namespace

HostCallNesting::HostCallNesting(lua_State* L) {
    StateLink* link = RawLinkOf(L);
    counter_ = link ? &link->hostCallDepth : nullptr;
    depth_ = counter_ ? ++*counter_ : 0;
}

HostCallNesting::~HostCallNesting() {
    if (counter_) {
        --*counter_;
    }
}

CallStatus RefuseTooDeep(lua_State* L, int nargs, int nresults, int handlerIndex,
                         std::string_view what) {
    lua_pushcfunction(L, RaiseTooDeep);
    lua_replace(L, -(nargs + 2));
    int rc = lua_pcall(L, nargs, nresults, handlerIndex);
    return rc == 0 ? CallStatus::Ok : ReportCallError(L, rc, what);
}

CallStatus ReportCallError(lua_State* L, int rc, std::string_view what) {
    size_t len = 0;
    const char* msg = lua_tolstring(L, -1, &len);
    std::string text(what);
    text += ": ";
    text += msg ? std::string_view(msg, len) : std::string_view("(error object is not a string)");
    lua_pop(L, 1);
    engine::Log::Error(text);
    switch (rc) {
        case LUA_ERRMEM:
            return CallStatus::MemoryError;
        case LUA_ERRERR:
            return CallStatus::HandlerError;
        default:
            return CallStatus::RuntimeError;
    }
}

}  // namespace detail

#ifdef LUAGAME_STACK_GUARD
StackGuard::~StackGuard() {
    int top = lua_gettop(L_);
    if (top != expected_) {
        engine::Log::Error("Lua stack unbalanced after " + std::string(what_) + ": expected " +
                           std::to_string(expected_) + ", got " + std::to_string(top));
    }
}
#endif

}  // namespace luahost
