#pragma once
// Errors of bound functions. Bound C++ code never raises a Lua error itself: it throws
// one of these (or any std::exception), Guarded catches it, and the Lua error is raised
// after every C++ object of the call is gone, outside the catch block.

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace luahost {

// A bad argument: becomes "bad argument #N to 'name' (<message>)".
class ArgError : public std::exception {
public:
    ArgError(int arg, std::string message) : arg_(arg), message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    int Arg() const { return arg_; }

private:
    int arg_;
    std::string message_;
};

// Any other error a script caused, raised with its message as given
// ("Attempt to use destroyed GameObject 'Hero'").
class ScriptError : public std::exception {
public:
    explicit ScriptError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// "number expected, got nil" for the value at `index`.
[[noreturn]] void ThrowTypeError(lua_State* L, int index, std::string_view expected);

namespace detail {

// Trivially destructible, so nothing is left to destroy when the Lua error is raised.
struct PendingError {
    int arg = 0;  // 0: not an argument error
    char text[480];
};

void Capture(PendingError& pending, int arg, const char* text);

// The debug hook that marks a state in which a host call into Lua was refused for its
// nesting (ProtectedCall.h); it does nothing. A state's hook is read at next to no cost,
// so every bound function can look for the mark as it returns.
void RefusedCallMark(lua_State* L, lua_Debug* ar);
// True when the refused call was made by the bound function returning now: the mark is
// taken off and `pending` holds the error for its caller.
bool ClaimRefusedCall(lua_State* L, PendingError& pending);
// True while the exception being handled is a Lua error: LuaJIT unwinds with a foreign
// exception (no C++ type), PUC Lua built as C++ throws a pointer to its lua_longjmp.
bool HandlingLuaError();
// Raises the captured error as a Lua error (with the caller's position). Never returns.
int Raise(lua_State* L, const PendingError& pending);

}  // namespace detail

namespace detail {
// What Guarded does after its body for a body that opts out (kMayCallLua false) but made
// a call into Lua after all: the refusal of that call becomes this function's error.
inline void ThrowIfCallRefused(lua_State* L) {
    PendingError pending;
    if (lua_gethook(L) == &RefusedCallMark && ClaimRefusedCall(L, pending)) {
        throw ScriptError(pending.text);
    }
}
}  // namespace detail

// Wraps a lua_CFunction body that may throw. Lua errors raised by Lua API calls inside
// `Body` (foreign exceptions on x64) are passed through untouched. A call back into Lua
// that `Body` made and that was refused for its nesting becomes its caller's Lua error.
// A body that makes no call into Lua itself (kMayCallLua false) skips that check, and
// calls ThrowIfCallRefused after any code of its that might.
template <int (*Body)(lua_State*), bool kMayCallLua = true>
int Guarded(lua_State* L) {
    detail::PendingError pending;
    try {
        const int results = Body(L);
        if (!kMayCallLua || lua_gethook(L) != &detail::RefusedCallMark ||
            !detail::ClaimRefusedCall(L, pending)) {
            return results;
        }
    } catch (const ArgError& e) {
        detail::Capture(pending, e.Arg(), e.what());
    } catch (const std::exception& e) {
        detail::Capture(pending, 0, e.what());
#if defined(LUAGAME_LUA_THROWS_POINTERS)
    } catch (void*) {
        throw;  // a Lua error: Lua built as C++ throws a pointer to its jump record
    } catch (...) {
        detail::Capture(pending, 0, "unknown C++ exception");
    }
#else
    } catch (...) {
        if (detail::HandlingLuaError()) {
            throw;  // a Lua error unwinding through us
        }
        detail::Capture(pending, 0, "unknown C++ exception");
    }
#endif
    return detail::Raise(L, pending);
}

}  // namespace luahost
