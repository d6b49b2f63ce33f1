/*
 * Holds a Lua function through a registry reference plus a shared link to its state. The link's
 * liveRefs counts such references, and a null L in it marks a closed state, after which releasing
 * only updates the count.
 */
#include "luahost/LuaFunction.h"

namespace luahost {

LuaFunction LuaFunction::FromStack(lua_State* L, int index) {
    LuaFunction f;
    auto link = LinkOf(L);
    if (lua_type(L, index) != LUA_TFUNCTION || !link || !link->L) {
        return f;
    }
    lua_pushvalue(L, index);
    f.ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    f.link_ = std::move(link);
    ++f.link_->liveRefs;
    return f;
}

LuaFunction::LuaFunction(LuaFunction&& other) noexcept
    : link_(std::move(other.link_)), ref_(other.ref_) {
    other.ref_ = LUA_NOREF;
}

LuaFunction& LuaFunction::operator=(LuaFunction&& other) noexcept {
    if (this != &other) {
        Release();
        link_ = std::move(other.link_);
        ref_ = other.ref_;
        other.ref_ = LUA_NOREF;
    }
    return *this;
}

void LuaFunction::Release() {
    if (link_) {
        if (ref_ != LUA_NOREF) {
            if (link_->L) {
                luaL_unref(link_->L, LUA_REGISTRYINDEX, ref_);
            }
            --link_->liveRefs;
        }
        link_.reset();
    }
    ref_ = LUA_NOREF;
}

void LuaFunction::Push(lua_State* L) const {
    // A reference number means something only in its own state's registry; coroutines share that
    // registry, hence the same link.
    if (IsSet() && LinkOf(L) == link_) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    } else {
        lua_pushnil(L);
    }
}

namespace detail {

std::vector<LuaValue> TakeResults(lua_State* L, int handler) {
    int top = lua_gettop(L);
    std::vector<LuaValue> results;
    results.reserve(top - handler);
    for (int i = handler + 1; i <= top; ++i) {
        results.push_back(LuaValue::FromStack(L, i));
    }
    // Drops the handler too: with it at 3 and results at 4 and 5, the top returns to 2.
    lua_settop(L, handler - 1);
    return results;
}

}  // namespace detail
}  // namespace luahost
