// 64-bit integers between C++ and LuaJIT: int64_t / uint64_t cdata read and made through
// the ffi library of the state, and decimal text parsed exactly.

#include <charconv>
#include <cstring>

#include "luahost/binding/Stack.h"

namespace luahost::detail {
namespace {

// The registry slot of this state's helper functions (kind, make), made on first use.
const char kInt64HelpersKey = 0;

// kind(v): 1 for an int64_t cdata, 2 for a uint64_t one, 0 otherwise.
// make(hi, lo, unsigned): the cdata hi * 2^32 + lo, in the cdata's own wrapping arithmetic.
constexpr std::string_view kHelpers = R"(
local ffi = ...
local int64, uint64 = ffi.typeof("int64_t"), ffi.typeof("uint64_t")
local istype, new = ffi.istype, ffi.new
local function kind(v)
    if istype(int64, v) then return 1 elseif istype(uint64, v) then return 2 end
    return 0
end
local function make(hi, lo, unsigned)
    return new(unsigned and uint64 or int64, hi) * 4294967296 + lo
end
return {kind = kind, make = make}
)";

// Pushes the helper `name`, or nothing (returning false) when the state has no ffi.
bool PushHelper(lua_State* L, const char* name) {
    lua_pushlightuserdata(L, const_cast<char*>(&kInt64HelpersKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        // The ffi module as the runtime loaded it, whatever a script did to require.
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        lua_getfield(L, -1, "ffi");
        lua_remove(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        if (luaL_loadbuffer(L, kHelpers.data(), kHelpers.size(), "=(int64)") != 0) {
            lua_pop(L, 2);
            return false;
        }
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        lua_pushlightuserdata(L, const_cast<char*>(&kInt64HelpersKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    return true;
}

void PushMade(lua_State* L, uint64_t bits, bool isUnsigned) {
    const auto hi = static_cast<uint32_t>(bits >> 32);
    const auto lo = static_cast<uint32_t>(bits);
    if (!PushHelper(L, "make")) {
        // No ffi: the nearest number is the best this state can hold.
        lua_pushnumber(L, isUnsigned ? static_cast<lua_Number>(bits)
                                     : static_cast<lua_Number>(static_cast<int64_t>(bits)));
        return;
    }
    // The high half carries the sign of a signed value.
    lua_pushnumber(L, isUnsigned ? static_cast<lua_Number>(hi)
                                 : static_cast<lua_Number>(static_cast<int32_t>(hi)));
    lua_pushnumber(L, static_cast<lua_Number>(lo));
    lua_pushboolean(L, isUnsigned);
    if (lua_pcall(L, 3, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(bits)));
    }
}

constexpr int64_t kExactInDouble = int64_t{1} << 53;

template <class T>
bool FromText(std::string_view text, T& value) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool Int64FromCdata(lua_State* L, int index, int64_t& value, bool& isUnsigned) {
    // LuaJIT's own type tag for cdata, beyond the Lua 5.1 ones.
    constexpr int kCdata = 10;
    if (lua_type(L, index) != kCdata) {
        return false;
    }
    const int absolute = index > 0 ? index : lua_gettop(L) + index + 1;
    if (!PushHelper(L, "kind")) {
        return false;
    }
    lua_pushvalue(L, absolute);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    const int kind = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    if (kind != 1 && kind != 2) {
        return false;
    }
    // A boxed 64-bit integer: the pointer is to its 8 bytes.
    std::memcpy(&value, lua_topointer(L, absolute), sizeof value);
    isUnsigned = kind == 2;
    return true;
}

void PushInt64(lua_State* L, int64_t value) {
    if (value >= -kExactInDouble && value <= kExactInDouble) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    } else {
        PushMade(L, static_cast<uint64_t>(value), false);
    }
}

void PushUint64(lua_State* L, uint64_t value) {
    if (value <= static_cast<uint64_t>(kExactInDouble)) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    } else {
        PushMade(L, value, true);
    }
}

bool Int64FromText(std::string_view text, int64_t& value) {
    return FromText(text, value);
}

bool Uint64FromText(std::string_view text, uint64_t& value) {
    return !text.empty() && text[0] != '-' && FromText(text, value);
}

}  // namespace luahost::detail
