#pragma once
// A Lua value held on the host side: nil, boolean, number (whole numbers kept exact as
// integers), string, or an opaque reference to a table, function or userdata.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <lua.hpp>

#include "luahost/StateLink.h"

namespace luahost {

namespace detail {
struct RefSlot;
}

// A shared registry reference: copies share the slot, which is freed with the last copy.
// Pushing or dropping it after its state closed does nothing.
class LuaRef {
public:
    LuaRef() = default;
    // References the value at `index` of L (nil or none gives an empty reference).
    static LuaRef FromStack(lua_State* L, int index);

    bool Valid() const;   // present and its state still open
    int LuaType() const;  // LUA_TTABLE etc., LUA_TNIL when empty
    // Pushes the value, or nil when empty, closed or from another state.
    void Push(lua_State* L) const;
    bool operator==(const LuaRef& other) const { return slot_ == other.slot_; }

private:
    std::shared_ptr<detail::RefSlot> slot_;
};

class LuaValue {
public:
    enum class Type { Nil, Boolean, Number, String, Table, Function, Userdata, Other };

    LuaValue() = default;
    LuaValue(std::nullptr_t) {}
    LuaValue(bool b) : value_(b) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) LuaValue(I i) : value_(static_cast<int64_t>(i)) {}
    template <std::floating_point F>
    LuaValue(F d) : value_(static_cast<double>(d)) {}
    LuaValue(std::string s) : value_(std::move(s)) {}
    LuaValue(std::string_view s) : value_(std::string(s)) {}
    LuaValue(const char* s) : value_(std::string(s)) {}

    // Reads the value at `index`; a whole number within 64 bits becomes an integer.
    static LuaValue FromStack(lua_State* L, int index);
    void Push(lua_State* L) const;

    Type GetType() const;
    bool IsNil() const { return GetType() == Type::Nil; }
    bool IsNumber() const { return GetType() == Type::Number; }
    bool IsInteger() const { return std::holds_alternative<int64_t>(value_); }
    bool IsString() const { return GetType() == Type::String; }

    // Lua truth: everything but nil and false.
    bool Truthy() const;
    bool AsBool(bool fallback = false) const;
    double AsNumber(double fallback = 0) const;
    // The number rounded toward zero; `fallback` when not a number.
    int64_t AsInteger(int64_t fallback = 0) const;
    std::string AsString(std::string_view fallback = {}) const;  // numbers are formatted
    const LuaRef* Ref() const { return std::get_if<LuaRef>(&value_); }

    // Short text for logs: nil, true, 3, 2.5, "text", table, function ...
    std::string Describe() const;

    bool operator==(const LuaValue& other) const;

private:
    explicit LuaValue(LuaRef ref) : value_(std::move(ref)) {}
    std::variant<std::monostate, bool, int64_t, double, std::string, LuaRef> value_;
};

}  // namespace luahost
