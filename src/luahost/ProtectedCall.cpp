#include "luahost/ProtectedCall.h"

#include <climits>
#include <cstdio>
#include <string>

#include "engine/log/Log.h"
#include "luahost/StateLink.h"
#include "luahost/binding/Errors.h"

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
    luaL_traceback(L, L, message, 1);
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

constexpr const char* kTooDeep = "host calls into Lua nested more than %d deep; not called";

void ClearRefusal(StateLink& link) {
    if (link.refusedOn) {
        lua_sethook(link.refusedOn, link.savedHook, link.savedHookMask, link.savedHookCount);
        luaL_unref(link.refusedOn, LUA_REGISTRYINDEX, link.refusedOnRef);
    }
    link.refusedDepth = 0;
    link.refusedOn = nullptr;
    link.refusedOnRef = LUA_NOREF;
    link.savedHook = nullptr;
}

}  // namespace

void RefusedCallMark(lua_State*, lua_Debug*) {}

HostCallNesting::HostCallNesting(lua_State* L) : link_(RawLinkOf(L)) {
    depth_ = link_ ? ++link_->hostCallDepth : 0;
}

void HostCallNesting::Unclaimed(StateLink& link) {
    ClearRefusal(link);
    char text[96];
    std::snprintf(text, sizeof text, kTooDeep, kMaxHostCallNesting);
    engine::Log::Error(text);
}

CallStatus RefuseTooDeep(lua_State* L, int nargs) {
    lua_pop(L, nargs + 1);
    StateLink* link = RawLinkOf(L);
    if (link && link->refusedDepth == 0) {
        // The script's depth: this call's nesting is counted already.
        link->refusedDepth = link->hostCallDepth - 1;
        link->refusedOn = L;
        lua_pushthread(L);  // kept until the mark comes off: a coroutine may end before
        link->refusedOnRef = luaL_ref(L, LUA_REGISTRYINDEX);
        link->savedHook = lua_gethook(L);
        link->savedHookMask = lua_gethookmask(L);
        link->savedHookCount = lua_gethookcount(L);
        // A count no script runs out before the mark comes off: the hook never fires.
        lua_sethook(L, RefusedCallMark, LUA_MASKCOUNT, INT_MAX);
    }
    return CallStatus::RuntimeError;
}

bool ClaimRefusedCall(lua_State* L, PendingError& pending) {
    StateLink* link = RawLinkOf(L);
    if (!link || link->refusedDepth != link->hostCallDepth) {
        return false;  // made by a host call deeper down, which claims it
    }
    ClearRefusal(*link);
    char text[96];
    std::snprintf(text, sizeof text, kTooDeep, kMaxHostCallNesting);
    Capture(pending, 0, text);
    return true;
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
