#pragma once
// The one way the host calls into Lua: a protected call with a traceback handler. Errors
// are logged (message and traceback) and come back as a status; nothing unwinds into
// the caller.

#include <string>
#include <string_view>

#include <lua.hpp>

#include "luahost/StateLink.h"

namespace luahost {

enum class CallStatus {
    Ok,
    NotFound,      // no such function or module; nothing was called
    RuntimeError,  // the code raised; logged with its traceback
    SyntaxError,   // the chunk did not compile
    FileError,     // the file could not be read
    MemoryError,   // Lua ran out of memory
    HandlerError,  // the traceback handler itself failed
    Closed,        // the state is not started or already closed
};

// Host calls into Lua nest when the Lua code calls the host back (a callback that calls
// Util.CallMethod that calls ...). Each level costs C stack, so past this depth a call is
// refused instead of overflowing the stack: the call fails, and the script whose host call
// made it gets the Lua error when that host call returns (pcall there returns false). PUC
// Lua refuses on its own past 200 nested C calls ("C stack overflow"), and a level that
// goes through pcall costs two of them; staying below half of that gives the host's own
// error on both runtimes.
inline constexpr int kMaxHostCallNesting = 90;

// The message handler: the error message with a traceback appended.
int TracebackHandler(lua_State* L);

// The Lua value at `index` as the text of an error: a string or number as it is, else
// the string its __tostring gives (called protected), else "(error object is a <type>
// value)". For error objects a script chose: error({}), error(nil).
std::string ErrorText(lua_State* L, int index);

// Pushes the traceback handler of L's state (registered by LuaState::Start).
void PushErrorHandler(lua_State* L);

// Calls the function below `nargs` arguments at the top of L. `handlerIndex` is the
// index of the handler pushed with PushErrorHandler (below the function), or 0 for none.
// On success `nresults` results are left (all with LUA_MULTRET); on error nothing is left
// and "<what>: <message and traceback>" is logged as an error. Nested deeper than
// kMaxHostCallNesting, the function is not called, the call fails, and the error goes to
// the calling script (see above).
inline CallStatus ProtectedCall(lua_State* L, int nargs, int nresults, int handlerIndex,
                                std::string_view what);
// The same for a caller that holds the state's link (a stored function reference): its
// nesting is counted without a registry look-up per call.
inline CallStatus ProtectedCall(lua_State* L, StateLink& link, int nargs, int nresults,
                                int handlerIndex, std::string_view what);

namespace detail {
// Logs the error at the top of L (and pops it); the status for pcall's result `rc`.
CallStatus ReportCallError(lua_State* L, int rc, std::string_view what);

// Counts the host calls into L's state for as long as it lives.
class HostCallNesting {
public:
    explicit HostCallNesting(lua_State* L);
    explicit HostCallNesting(StateLink& link) : link_(&link), depth_(++link.hostCallDepth) {}
    ~HostCallNesting() {
        if (link_ && --link_->hostCallDepth < link_->refusedDepth) {
            Unclaimed(*link_);
        }
    }
    HostCallNesting(const HostCallNesting&) = delete;
    HostCallNesting& operator=(const HostCallNesting&) = delete;
    bool TooDeep() const { return depth_ > kMaxHostCallNesting; }

private:
    // The script that should have had the refusal's error has ended without it (its host
    // call was not a bound function, or ran on another thread): the error is logged.
    static void Unclaimed(StateLink& link);

    StateLink* link_;
    int depth_;
};

// Drops the function and its arguments uncalled and marks the state, so that the bound
// function that made this call raises the error once it returns (see Guarded).
CallStatus RefuseTooDeep(lua_State* L, int nargs);
}  // namespace detail

namespace detail {
inline CallStatus NestedCall(const HostCallNesting& nesting, lua_State* L, int nargs, int nresults,
                             int handlerIndex, std::string_view what) {
    if (nesting.TooDeep()) {
        return RefuseTooDeep(L, nargs);
    }
    int rc = lua_pcall(L, nargs, nresults, handlerIndex);
    return rc == 0 ? CallStatus::Ok : ReportCallError(L, rc, what);
}
}  // namespace detail

inline CallStatus ProtectedCall(lua_State* L, int nargs, int nresults, int handlerIndex,
                                std::string_view what) {
    detail::HostCallNesting nesting(L);
    return detail::NestedCall(nesting, L, nargs, nresults, handlerIndex, what);
}

inline CallStatus ProtectedCall(lua_State* L, StateLink& link, int nargs, int nresults,
                                int handlerIndex, std::string_view what) {
    detail::HostCallNesting nesting(link);
    return detail::NestedCall(nesting, L, nargs, nresults, handlerIndex, what);
}

// Logs an error unless the stack top is `expected` when the scope ends (Debug, sanitizer
// and fuzz builds).
class StackGuard {
public:
#ifdef LUAGAME_STACK_GUARD
    StackGuard(lua_State* L, std::string_view what, int delta = 0)
        : L_(L), what_(what), expected_(lua_gettop(L) + delta) {}
    ~StackGuard();
#else
    StackGuard(lua_State*, std::string_view, int = 0) {}
#endif
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

#ifdef LUAGAME_STACK_GUARD
private:
    lua_State* L_;
    std::string_view what_;
    int expected_;
#endif
};

}  // namespace luahost
