#pragma once
// A script function reference: a Lua function kept in the registry for the host to call
// later (callbacks handed over by scripts).
//
// Move-only: one owner, who calls Release() (or lets it go out of scope). It counts as
// set only while it holds a function and is not released. It links weakly to its state:
// after the state closed, Call() does nothing and returns nullopt, Release() only forgets.
// An error inside the function is logged with its traceback; the caller goes on.
//
//   LuaFunction onDone = Stack<LuaFunction>::Check(L, 2);   // in a bound function
//   onDone.Call(3, "ok");                                 // later, from the host
//   std::optional<int> n = onDone.CallAs<int>();          // first result, typed

#include <memory>
#include <optional>
#include <vector>

#include <lua.hpp>

#include "luahost/LuaValue.h"
#include "luahost/ProtectedCall.h"
#include "luahost/StateLink.h"
#include "luahost/binding/Stack.h"

namespace luahost {

class LuaFunction {
public:
    LuaFunction() = default;
    // References the function at `index` of L; an empty reference for anything else.
    static LuaFunction FromStack(lua_State* L, int index);
    ~LuaFunction() { Release(); }
    LuaFunction(LuaFunction&& other) noexcept;
    LuaFunction& operator=(LuaFunction&& other) noexcept;
    LuaFunction(const LuaFunction&) = delete;
    LuaFunction& operator=(const LuaFunction&) = delete;

    // Present, not released, and its state still open.
    bool IsSet() const { return ref_ != LUA_NOREF && link_ && link_->L; }
    explicit operator bool() const { return IsSet(); }
    void Release();

    // Calls with `args`; all results, or nullopt when not set or the call raised.
    template <class... A>
    std::optional<std::vector<LuaValue>> Call(A&&... args) const;
    // Calls and converts the first result; nullopt also when it is not an R.
    template <class R, class... A>
    std::optional<R> CallAs(A&&... args) const;

    // Pushes the function (nil when not set or pushed to another state).
    void Push(lua_State* L) const;

private:
    // Pushes handler and function; returns the handler's index, or 0 when not set.
    int Prepare() const {
        if (!IsSet()) {
            return 0;
        }
        lua_State* L = link_->L;
        lua_rawgeti(L, LUA_REGISTRYINDEX, link_->handlerRef);
        int handler = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        return handler;
    }
    std::shared_ptr<StateLink> link_;
    int ref_ = LUA_NOREF;
};

template <>
struct Stack<LuaFunction> {
    static LuaFunction Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TFUNCTION) {
            ThrowTypeError(L, index, "function");
        }
        return LuaFunction::FromStack(L, index);
    }
    static int Match(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TFUNCTION ? 2 : 0;
    }
    static void Push(lua_State* L, const LuaFunction& f) { f.Push(L); }
    static std::string Name(lua_State*) { return "function"; }
};

namespace detail {
// Collects results above `handler` (the function's results) and restores the stack.
std::vector<LuaValue> TakeResults(lua_State* L, int handler);
}  // namespace detail

template <class... A>
std::optional<std::vector<LuaValue>> LuaFunction::Call(A&&... args) const {
    int handler = Prepare();
    if (!handler) {
        return std::nullopt;
    }
    lua_State* L = link_->L;
    (PushResult(L, std::forward<A>(args)), ...);
    if (ProtectedCall(L, *link_, sizeof...(A), LUA_MULTRET, handler, "Lua callback") !=
        CallStatus::Ok) {
        lua_settop(L, handler - 1);
        return std::nullopt;
    }
    return detail::TakeResults(L, handler);
}

template <class R, class... A>
std::optional<R> LuaFunction::CallAs(A&&... args) const {
    if (!IsSet()) {
        return std::nullopt;
    }
    lua_State* L = link_->L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, link_->handlerRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    (PushResult(L, std::forward<A>(args)), ...);
    // A hot path (callbacks every frame): the handler is found relative to the top and
    // the stack restored by popping, so no absolute index is asked for.
    constexpr int handler = -static_cast<int>(sizeof...(A)) - 2;
    std::optional<R> result;
    if (ProtectedCall(L, *link_, sizeof...(A), 1, handler, "Lua callback") != CallStatus::Ok) {
        lua_pop(L, 1);  // the handler; the error is already gone
        return result;
    }
    if constexpr (std::is_arithmetic_v<R> && !std::is_same_v<R, bool>) {
        lua_Number n = lua_tonumber(L, -1);
        if (n != 0 || lua_isnumber(L, -1)) {
            result = static_cast<R>(n);
        }
    } else if (Stack<R>::Match(L, -1)) {
        result = Stack<R>::Check(L, -1);
    }
    lua_pop(L, 2);  // the result and the handler
    return result;
}

}  // namespace luahost
