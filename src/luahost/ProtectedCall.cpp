/*
 * Turns Lua errors into logged text and a status, and settles host calls refused for nesting too
 * deep. A refusal leaves a mark in the state's StateLink and on the calling thread. Then either
 * ClaimRefusedCall hands the error to the script at the recorded depth, or the HostCallNesting
 * count drops below that depth and Unclaimed logs it. Both ways clear the mark and put the
 * thread's own hook back.
 */
#include "luahost/ProtectedCall.h"

#include <climits>
#include <cstdio>
#include <string>

#include "engine/log/Log.h"
#include "luahost/StateLink.h"
#include "luahost/Traceback.h"
#include "luahost/binding/Errors.h"

namespace luahost {

namespace {

// Pushes the text of the error object at `index` (see ErrorText); may raise from __tostring.
const char* PushErrorObjectText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        // lua_tostring turns a number into a string in place, so it works on a copy and the error
        // object stays as it was.
        lua_pushvalue(L, index);
        return lua_tostring(L, -1);
    }
    if (luaL_callmeta(L, index, "__tostring")) {
        if (lua_isstring(L, -1)) {
            return lua_tostring(L, -1);
        }
        lua_pop(L, 1);
    }
    return lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
}

int ErrorObjectText(lua_State* L) {
    PushErrorObjectText(L, 1);
    return 1;
}

}  // namespace

int TracebackHandler(lua_State* L) {
    // Level 1 leaves out this handler, which is level 0 while it runs.
    PushTraceback(L, L, PushErrorObjectText(L, 1), 1);
    return 1;
}

std::string ErrorText(lua_State* L, int index) {
    // Made absolute before anything is pushed: with three values on the stack, -1 becomes 3 and
    // still names the error object after the pushes below.
    const int absolute = index > 0 ? index : lua_gettop(L) + index + 1;
    if (!lua_checkstack(L, 3)) {
        return "(error object not readable: Lua stack full)";
    }
    lua_pushcfunction(L, ErrorObjectText);
    lua_pushvalue(L, absolute);
    std::string text;
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        text.assign(s, len);
    } else {
        // __tostring itself failed
        text = std::string("(error object is a ") + luaL_typename(L, absolute) + " value)";
    }
    // lua_pcall leaves one value whether it succeeds or fails, so one pop restores the stack.
    lua_pop(L, 1);
    return text;
}

void PushErrorHandler(lua_State* L) {
    auto link = LinkOf(L);
    // Either branch pushes exactly one value, so callers can count on the handler's slot even
    // without a link.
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
        // The hook goes back before the registry slot is released, since that slot may be all that
        // keeps the thread alive.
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
    // Without a link the depth stays 0, so TooDeep is false for such a state.
    depth_ = link_ ? ++link_->hostCallDepth : 0;
}

// With the limit at 90, call 91 is refused and records depth 90. Its own end brings the count to
// 90, which keeps the mark; when call 90 ends, the count of 89 is below it and this runs.
void HostCallNesting::Unclaimed(StateLink& link) {
    ClearRefusal(link);
    char text[96];
    std::snprintf(text, sizeof text, kTooDeep, kMaxHostCallNesting);
    engine::Log::Error(text);
}

CallStatus RefuseTooDeep(lua_State* L, int nargs) {
    // Takes off the function as well as its arguments, leaving the stack as a failed lua_pcall
    // would.
    lua_pop(L, nargs + 1);
    StateLink* link = RawLinkOf(L);
    // Only the first refusal is recorded: saving again on a marked thread would store
    // RefusedCallMark as the hook to restore and lose the script's own.
    if (link && link->refusedDepth == 0) {
        // The script's depth: this call's nesting is counted already.
        link->refusedDepth = link->hostCallDepth - 1;
        link->refusedOn = L;
        lua_pushthread(L);  // kept until the mark comes off: a coroutine may end before
        link->refusedOnRef = luaL_ref(L, LUA_REGISTRYINDEX);
        link->savedHook = lua_gethook(L);
        link->savedHookMask = lua_gethookmask(L);
        link->savedHookCount = lua_gethookcount(L);
        // A count hook that does nothing, as seldom as the runtime allows: only the mark
        // matters.
        lua_sethook(L, RefusedCallMark, LUA_MASKCOUNT, INT_MAX);
    }
    return CallStatus::RuntimeError;
}

bool ClaimRefusedCall(lua_State* L, PendingError& pending) {
    StateLink* link = RawLinkOf(L);
    if (!link || link->refusedDepth != link->hostCallDepth) {
        return false;  // made by a host call deeper down, which claims it
    }
    // Resets refusedDepth to 0, so the nesting destructor does not log the same error again.
    ClearRefusal(*link);
    char text[96];
    std::snprintf(text, sizeof text, kTooDeep, kMaxHostCallNesting);
    Capture(pending, 0, text);
    return true;
}

CallStatus ReportCallError(lua_State* L, int rc, std::string_view what) {
    std::string text(what);
    text += ": ";
    // The text must be read before the pop, as the error object is at the top.
    text += ErrorText(L, -1);
    lua_pop(L, 1);
    engine::Log::Error(text);
    if (StateLink* link = RawLinkOf(L)) {
        link->lastError = std::move(text);
    }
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
    // expected_ already includes the delta: a scope entered at top 4 with delta 1 must end at 5.
    int top = lua_gettop(L_);
    if (top != expected_) {
        engine::Log::Error("Lua stack unbalanced after " + std::string(what_) + ": expected " +
                           std::to_string(expected_) + ", got " + std::to_string(top));
    }
}
#endif

}  // namespace luahost
