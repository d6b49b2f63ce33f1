/*
 * Converts values between the Lua stack and a host-side variant. Nil, booleans, numbers and
 * strings are copied out, while other kinds are anchored in the Lua registry through a slot that
 * copies of a reference share. The slot holds the state's link rather than the state itself, so
 * pushing, typing and releasing a reference first check link->L, which is null once the state has
 * closed. The accessors then work on the variant alone, without calling Lua.
 */
#include "luahost/LuaValue.h"

#include <cmath>
#include <cstdio>

namespace luahost {

namespace detail {

// Owns one registry reference and gives it back exactly once, hence no copying. The type is
// remembered at creation, so later type queries need no stack access.
struct RefSlot {
    std::shared_ptr<StateLink> link;
    int ref = LUA_NOREF;
    int type = LUA_TNIL;

    RefSlot(std::shared_ptr<StateLink> l, int r, int t) : link(std::move(l)), ref(r), type(t) {
        ++link->liveRefs;
    }
    ~RefSlot() {
        // Once the state has closed there is no registry to release into, and just the count goes
        // down.
        if (link->L) {
            luaL_unref(link->L, LUA_REGISTRYINDEX, ref);
        }
        --link->liveRefs;
    }
    RefSlot(const RefSlot&) = delete;
    RefSlot& operator=(const RefSlot&) = delete;
};

}  // namespace detail

LuaRef LuaRef::FromStack(lua_State* L, int index) {
    LuaRef result;
    int type = lua_type(L, index);
    auto link = LinkOf(L);
    if (type == LUA_TNIL || type == LUA_TNONE || !link || !link->L) {
        return result;
    }
    // luaL_ref pops what it stores, so a copy is pushed first and the caller's stack keeps its
    // value and height.
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    result.slot_ = std::make_shared<detail::RefSlot>(std::move(link), ref, type);
    return result;
}

bool LuaRef::Valid() const {
    return slot_ && slot_->link->L;
}

int LuaRef::LuaType() const {
    return Valid() ? slot_->type : LUA_TNIL;
}

void LuaRef::Push(lua_State* L) const {
    // A ref number has meaning only in its own registry; in another state the same number could
    // name an unrelated value, so the links are compared first.
    if (Valid() && LinkOf(L) == slot_->link) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref);
    } else {
        lua_pushnil(L);
    }
}

LuaValue LuaValue::FromStack(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return LuaValue();
        case LUA_TBOOLEAN:
            return LuaValue(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER: {
            // 3.0 becomes the integer 3 and 2.5 stays a double. NaN fails the floor comparison and
            // infinity the range check, so both stay doubles and the cast never sees a value
            // outside int64.
            double d = lua_tonumber(L, index);
            // 2^63 is the first double outside int64.
            if (std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
                return LuaValue(static_cast<int64_t>(d));
            }
            return LuaValue(d);
        }
        case LUA_TSTRING: {
            size_t len = 0;
            // The length is read as well because Lua strings may contain zero bytes.
            const char* s = lua_tolstring(L, index, &len);
            return LuaValue(std::string(s, len));
        }
        default:
            return LuaValue(LuaRef::FromStack(L, index));
    }
}

void LuaValue::Push(lua_State* L) const {
    std::visit(
        [L](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                lua_pushnil(L);
            } else if constexpr (std::is_same_v<V, bool>) {
                lua_pushboolean(L, v);
            } else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, double>) {
                lua_pushnumber(L, static_cast<lua_Number>(v));
            } else if constexpr (std::is_same_v<V, std::string>) {
                lua_pushlstring(L, v.data(), v.size());
            } else {
                v.Push(L);
            }
        },
        value_);
}

LuaValue::Type LuaValue::GetType() const {
    switch (value_.index()) {
        case 0:
            return Type::Nil;
        case 1:
            return Type::Boolean;
        case 2:
        case 3:
            return Type::Number;
        case 4:
            return Type::String;
        default:
            break;
    }
    // Only the LuaRef alternative is left here. A reference whose state has closed reports
    // LUA_TNIL, so it counts as Nil and Truthy gives false for it.
    switch (std::get<LuaRef>(value_).LuaType()) {
        case LUA_TTABLE:
            return Type::Table;
        case LUA_TFUNCTION:
            return Type::Function;
        case LUA_TUSERDATA:
            return Type::Userdata;
        case LUA_TNIL:
            return Type::Nil;
        default:
            return Type::Other;
    }
}

bool LuaValue::Truthy() const {
    if (const bool* b = std::get_if<bool>(&value_)) {
        return *b;
    }
    return !IsNil();
}

bool LuaValue::AsBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&value_);
    return b ? *b : fallback;
}

double LuaValue::AsNumber(double fallback) const {
    if (const int64_t* i = std::get_if<int64_t>(&value_)) {
        return static_cast<double>(*i);
    }
    const double* d = std::get_if<double>(&value_);
    return d ? *d : fallback;
}

int64_t LuaValue::AsInteger(int64_t fallback) const {
    if (const int64_t* i = std::get_if<int64_t>(&value_)) {
        return *i;
    }
    // Non-whole doubles are always within int64 here only when small; clamp the rest.
    if (const double* d = std::get_if<double>(&value_)) {
        if (std::isnan(*d)) {
            return fallback;
        }
        // As a double this literal rounds to 2^63, the first value whose cast would be undefined,
        // so clamping starts there.
        if (*d >= 9223372036854775807.0) {
            return INT64_MAX;
        }
        if (*d <= -9223372036854775808.0) {
            return INT64_MIN;
        }
        return static_cast<int64_t>(*d);
    }
    return fallback;
}

std::string LuaValue::AsString(std::string_view fallback) const {
    if (const std::string* s = std::get_if<std::string>(&value_)) {
        return *s;
    }
    if (IsNumber()) {
        return Describe();
    }
    return std::string(fallback);
}

std::string LuaValue::Describe() const {
    switch (GetType()) {
        case Type::Nil:
            return "nil";
        case Type::Boolean:
            return AsBool() ? "true" : "false";
        case Type::Number: {
            if (IsInteger()) {
                return std::to_string(std::get<int64_t>(value_));
            }
            char buffer[32];
            // With 14 significant digits 0.1 + 0.2 reads 0.3. The longest result, with sign, point
            // and exponent, still fits the buffer.
            std::snprintf(buffer, sizeof buffer, "%.14g", std::get<double>(value_));
            return buffer;
        }
        case Type::String:
            return "\"" + std::get<std::string>(value_) + "\"";
        case Type::Table:
            return "table";
        case Type::Function:
            return "function";
        case Type::Userdata:
            return "userdata";
        case Type::Other:
            return "value";
    }
    return "value";
}

bool LuaValue::operator==(const LuaValue& other) const {
    // The integer and double forms of a number compare by value, so 1 equals 1.0. Two integers are
    // compared exactly, since as doubles 2^53 and 2^53 + 1 would look equal.
    if (IsNumber() && other.IsNumber()) {
        if (IsInteger() && other.IsInteger()) {
            return AsInteger() == other.AsInteger();
        }
        return AsNumber() == other.AsNumber();
    }
    // References are equal when they share a slot: copies match, but two separate FromStack calls
    // on one table give unequal values.
    return value_ == other.value_;
}

}  // namespace luahost
