#pragma once
// Typed check / push between C++ and the Lua stack, used by every binding.
//   Stack<T>::Check(L, i)  the argument at i as T, or throws ArgError ("number expected,
//                          got nil"); Lua's own conversions (numeric strings) are allowed;
//   Stack<T>::Match(L, i)  how well the value fits T for overload choice: 0 no, 1 with a
//                          conversion, 2 exactly (strict: no string/number mix);
//   Stack<T>::Push(L, v)   pushes v;  Stack<T>::Name(L) the Lua type name for listings.
// Arg<P> adapts a parameter type P (references, pointers to bound classes) to these.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <lua.hpp>

#include "luahost/LuaValue.h"
#include "luahost/binding/ClassInfo.h"
#include "luahost/binding/Errors.h"

namespace luahost {

// Optional: specialize to check enum values and name the enum in listings.
//   template <> struct EnumInfo<Mode> { static constexpr const char* name = "Mode";
//                                       static bool Valid(int64_t v); };
template <class E>
struct EnumInfo {};

// Class types not specialized below: bound value classes, copied into userdata.
template <class T, class Enable = void>
struct Stack {
    static_assert(std::is_class_v<T> && !HandleType<T>,
                  "no Lua conversion for this type (handle classes go by pointer or reference)");
    static constexpr bool kUserdataValue = true;
    static const T& Check(lua_State* L, int index) {
        return *static_cast<const T*>(detail::ObjectAt(L, index, detail::TagOf<T>(), false));
    }
    static int Match(lua_State* L, int index) {
        const detail::ClassInfo* info = detail::InfoAt(L, index);
        return info && info->tag == detail::TagOf<T>() ? 2 : 0;
    }
    template <class U>
    static void Push(lua_State* L, U&& value) {
        detail::PushValue(L, std::forward<U>(value));
    }
    static std::string Name(lua_State* L) { return detail::ClassName(L, detail::TagOf<T>()); }
};

template <>
struct Stack<bool> {
    static bool Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TBOOLEAN) {
            ThrowTypeError(L, index, "boolean");
        }
        return lua_toboolean(L, index) != 0;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN ? 2 : 0; }
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
    static std::string Name(lua_State*) { return "boolean"; }
};

namespace detail {
inline lua_Number CheckNumber(lua_State* L, int index) {
    lua_Number n = lua_tonumber(L, index);
    if (n == 0 && !lua_isnumber(L, index)) {
        ThrowTypeError(L, index, "number");
    }
    return n;
}
}  // namespace detail

// Integers: whole numbers; a fraction is cut toward zero as Lua 5.1 does, a value outside
// the type's range is an error (not undefined behaviour).
template <class T>
struct Stack<
    T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) < 8)>> {
    static T Check(lua_State* L, int index) {
        lua_Number n = detail::CheckNumber(L, index);
        // The upper bound is exclusive: max() as a double rounds up to 2^N.
        constexpr lua_Number lo = static_cast<lua_Number>(std::numeric_limits<T>::min());
        constexpr lua_Number hi = static_cast<lua_Number>(std::numeric_limits<T>::max());
        if (!(n > lo - 1 && n < hi + 1) || (sizeof(T) >= 8 && n >= hi)) {
            throw ArgError(index, "number out of range");
        }
        return static_cast<T>(n);
    }
    static int Match(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TNUMBER) {
            return 0;
        }
        lua_Number n = lua_tonumber(L, index);
        return std::floor(n) == n ? 2 : 0;
    }
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    static std::string Name(lua_State*) { return "integer"; }
};

namespace detail {
// 64-bit integers beyond the 53 bits a Lua number holds travel as LuaJIT's int64_t and
// uint64_t cdata (123LL, 123ULL), as the boxed integers that stand in for them where the
// runtime has no ffi (PUC Lua), or as decimal text.
// The value of an int64_t / uint64_t cdata or box at `index`; false for anything else.
bool Int64FromBoxed(lua_State* L, int index, int64_t& value, bool& isUnsigned);
// Pushes `value` as a number when a double holds it exactly, else as cdata (or a box).
void PushInt64(lua_State* L, int64_t value);
void PushUint64(lua_State* L, uint64_t value);
// "-123", "+45", "9007199254740993": exactly; false for any other text or out of range.
bool Int64FromText(std::string_view text, int64_t& value);
bool Uint64FromText(std::string_view text, uint64_t& value);
}  // namespace detail

// 64-bit integers, exactly: a whole number, an int64_t or uint64_t cdata or box, or decimal
// text. Results beyond 2^53 come back as cdata (a box), so nothing is rounded on the way.
template <class T>
struct Stack<
    T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) == 8)>> {
    static constexpr bool kSigned = std::is_signed_v<T>;
    static T FromNumber(lua_Number n, int index) {
        // 2^63 and 2^64 are the first doubles past each range.
        constexpr lua_Number hi = kSigned ? 9223372036854775808.0 : 18446744073709551616.0;
        constexpr lua_Number lo = kSigned ? -9223372036854775808.0 : 0.0;
        if (!(n >= lo && n < hi)) {
            throw ArgError(index, "number out of range");
        }
        return static_cast<T>(n);
    }
    static T Check(lua_State* L, int index) {
        switch (lua_type(L, index)) {
            case LUA_TNUMBER:
                return FromNumber(lua_tonumber(L, index), index);
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L, index, &len);
                bool exact = false;
                T value{};
                if constexpr (kSigned) {
                    int64_t v = 0;
                    exact = detail::Int64FromText({s, len}, v);
                    value = v;
                } else {
                    uint64_t v = 0;
                    exact = detail::Uint64FromText({s, len}, v);
                    value = v;
                }
                if (exact) {
                    return value;
                }
                // Other numeric text ("1e5", " 42 ") as Lua converts it.
                if (lua_isnumber(L, index)) {
                    return FromNumber(lua_tonumber(L, index), index);
                }
                throw ArgError(index, "a whole number within 64 bits expected");
            }
            default: {
                int64_t v = 0;
                bool isUnsigned = false;
                if (!detail::Int64FromBoxed(L, index, v, isUnsigned)) {
                    ThrowTypeError(L, index, "integer");
                }
                // The other signedness only when the value fits both.
                if (isUnsigned != !kSigned && v < 0) {
                    throw ArgError(index, "number out of range");
                }
                return static_cast<T>(v);
            }
        }
    }
    static int Match(lua_State* L, int index) {
        switch (lua_type(L, index)) {
            case LUA_TNUMBER: {
                const lua_Number n = lua_tonumber(L, index);
                return std::floor(n) == n ? 2 : 0;
            }
            case LUA_TSTRING:
                return 1;
            default: {
                int64_t v = 0;
                bool isUnsigned = false;
                return detail::Int64FromBoxed(L, index, v, isUnsigned) ? 2 : 0;
            }
        }
    }
    static void Push(lua_State* L, T value) {
        if constexpr (kSigned) {
            detail::PushInt64(L, value);
        } else {
            detail::PushUint64(L, value);
        }
    }
    static std::string Name(lua_State*) { return "integer"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Check(lua_State* L, int index) {
        return static_cast<T>(detail::CheckNumber(L, index));
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER ? 1 : 0; }
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
    static std::string Name(lua_State*) { return "number"; }
};

template <class E>
struct Stack<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static E Check(lua_State* L, int index) {
        U value = Stack<U>::Check(L, index);
        if constexpr (requires { EnumInfo<E>::Valid(int64_t{}); }) {
            if (!EnumInfo<E>::Valid(static_cast<int64_t>(value))) {
                throw ArgError(index, "invalid " + Name(L) + " value " +
                                          std::to_string(static_cast<int64_t>(value)));
            }
        }
        return static_cast<E>(value);
    }
    static int Match(lua_State* L, int index) { return Stack<U>::Match(L, index); }
    static void Push(lua_State* L, E value) { Stack<U>::Push(L, static_cast<U>(value)); }
    static std::string Name(lua_State*) {
        if constexpr (requires { EnumInfo<E>::name; }) {
            return EnumInfo<E>::name;
        } else {
            return "integer";
        }
    }
};

// Strings accept numbers too (Lua's rule); a view is valid while the argument is.
template <>
struct Stack<std::string_view> {
    static std::string_view Check(lua_State* L, int index) {
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        if (!s) {
            ThrowTypeError(L, index, "string");
        }
        return {s, len};
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING ? 2 : 0; }
    static void Push(lua_State* L, std::string_view value) {
        lua_pushlstring(L, value.data(), value.size());
    }
    static std::string Name(lua_State*) { return "string"; }
};

template <>
struct Stack<std::string> : Stack<std::string_view> {
    static std::string Check(lua_State* L, int index) {
        return std::string(Stack<std::string_view>::Check(L, index));
    }
};

template <>
struct Stack<const char*> : Stack<std::string_view> {
    static const char* Check(lua_State* L, int index) {
        return Stack<std::string_view>::Check(L, index).data();
    }
    static void Push(lua_State* L, const char* value) {
        if (value) {
            lua_pushstring(L, value);
        } else {
            lua_pushnil(L);
        }
    }
};

// Nil or none is an empty optional.
template <class T>
struct Stack<std::optional<T>> {
    static constexpr bool kOptional = true;
    static std::optional<T> Check(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) {
            return std::nullopt;
        }
        return Stack<T>::Check(L, index);
    }
    static int Match(lua_State* L, int index) {
        return lua_isnoneornil(L, index) ? 2 : Stack<T>::Match(L, index);
    }
    static void Push(lua_State* L, const std::optional<T>& value) {
        if (value) {
            Stack<T>::Push(L, *value);
        } else {
            lua_pushnil(L);
        }
    }
    static std::string Name(lua_State* L) { return Stack<T>::Name(L) + "?"; }
};

template <>
struct Stack<LuaValue> {
    static LuaValue Check(lua_State* L, int index) { return LuaValue::FromStack(L, index); }
    static int Match(lua_State*, int) { return 1; }
    static void Push(lua_State* L, const LuaValue& value) { value.Push(L); }
    static std::string Name(lua_State*) { return "any"; }
};

// The rest of a call's arguments, from this parameter's position on. Only as the last
// parameter of a function without overloads: f(string, LuaRest) takes f("a", 1, 2).
struct LuaRest {
    std::vector<LuaValue> values;
};

template <>
struct Stack<LuaRest> {
    static constexpr bool kOptional = true;
    static LuaRest Check(lua_State* L, int index) {
        LuaRest rest;
        for (int i = index; i <= lua_gettop(L); ++i) {
            rest.values.push_back(LuaValue::FromStack(L, i));
        }
        return rest;
    }
    static int Match(lua_State*, int) { return 1; }
    static std::string Name(lua_State*) { return "any..."; }
};

// Arrays are 1-based tables: elements 1..#t.
template <class T>
struct Stack<std::vector<T>> {
    static_assert(!std::is_same_v<T, std::string_view> && !std::is_same_v<T, const char*>,
                  "array elements must own their text: use std::string");
    static std::vector<T> Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TTABLE) {
            ThrowTypeError(L, index, "table");
        }
        int n = static_cast<int>(lua_objlen(L, index));
        std::vector<T> result;
        result.reserve(n);
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            try {
                result.push_back(Stack<T>::Check(L, lua_gettop(L)));
            } catch (const ArgError& e) {
                throw ArgError(index, std::string(e.what()) + " at index " + std::to_string(i));
            }
            lua_pop(L, 1);
        }
        return result;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? 1 : 0; }
    static void Push(lua_State* L, const std::vector<T>& values) {
        lua_createtable(L, static_cast<int>(values.size()), 0);
        for (size_t i = 0; i < values.size(); ++i) {
            Stack<T>::Push(L, values[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
    }
    static std::string Name(lua_State* L) { return Stack<T>::Name(L) + "[]"; }
};

// Maps are tables keyed by their keys.
template <class K, class V>
struct Stack<std::map<K, V>> {
    static std::map<K, V> Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TTABLE) {
            ThrowTypeError(L, index, "table");
        }
        const int table = index < 0 ? lua_gettop(L) + index + 1 : index;
        std::map<K, V> result;
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            const int top = lua_gettop(L);
            result.emplace(Stack<K>::Check(L, top - 1), Stack<V>::Check(L, top));
            lua_pop(L, 1);
        }
        return result;
    }
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? 1 : 0; }
    static void Push(lua_State* L, const std::map<K, V>& values) {
        lua_createtable(L, 0, static_cast<int>(values.size()));
        for (const auto& [key, value] : values) {
            Stack<K>::Push(L, key);
            Stack<V>::Push(L, value);
            lua_rawset(L, -3);
        }
    }
    static std::string Name(lua_State* L) {
        return "table<" + Stack<K>::Name(L) + ", " + Stack<V>::Name(L) + ">";
    }
};

// Parameter and result adapters: handle classes by pointer (nil allowed) or reference,
// value classes by reference into their userdata, everything else through Stack.
template <class P>
struct Arg {
    using T = std::remove_cvref_t<P>;
    static constexpr bool kOptional = requires { Stack<T>::kOptional; };
    static decltype(auto) Get(lua_State* L, int index) { return Stack<T>::Check(L, index); }
    static int Match(lua_State* L, int index) { return Stack<T>::Match(L, index); }
    static std::string Name(lua_State* L) { return Stack<T>::Name(L); }
};

template <class P>
requires std::is_reference_v<P> && std::is_class_v<std::remove_cvref_t<P>> &&
    (HandleType<std::remove_cvref_t<P>> ||
     requires { Stack<std::remove_cvref_t<P>>::kUserdataValue; }) struct Arg<P> {
    using T = std::remove_cvref_t<P>;
    static constexpr bool kOptional = false;
    static T& Get(lua_State* L, int index) {
        return *static_cast<T*>(detail::ObjectAt(L, index, detail::TagOf<T>(), false));
    }
    // Inside the class: clang cannot match an out-of-line member of a constrained
    // partial specialization.
    static int Match(lua_State* L, int index) {
        const detail::ClassInfo* info = detail::InfoAt(L, index);
        int score = 2;  // exact class; one less per step up to a base
        for (const detail::ClassInfo* c = info; c; c = c->base, score = 1) {
            if (c->tag == detail::TagOf<T>()) {
                return score;
            }
        }
        return 0;
    }
    static std::string Name(lua_State* L) { return detail::ClassName(L, detail::TagOf<T>()); }
};

template <class P>
requires std::is_pointer_v<P> && std::is_class_v<std::remove_cv_t<std::remove_pointer_t<P>>>
struct Arg<P> {
    using T = std::remove_cv_t<std::remove_pointer_t<P>>;
    static constexpr bool kOptional = true;
    static T* Get(lua_State* L, int index) {
        return static_cast<T*>(detail::ObjectAt(L, index, detail::TagOf<T>(), true));
    }
    static int Match(lua_State* L, int index) {
        return lua_isnoneornil(L, index) ? 1 : Arg<T&>::Match(L, index);
    }
    static std::string Name(lua_State* L) { return Arg<T&>::Name(L) + "?"; }
};

// Pushes a result; returns how many values were pushed (tuples give several).
template <class R>
int PushResult(lua_State* L, R&& value) {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<V> &&
                  std::is_class_v<std::remove_cv_t<std::remove_pointer_t<V>>>) {
        using T = std::remove_cv_t<std::remove_pointer_t<V>>;
        if (!value) {
            lua_pushnil(L);
        } else if constexpr (HandleType<T>) {
            detail::PushHandle(L, detail::TagOf<T>(), HandleTraits<T>::IdOf(*value),
                               const_cast<T*>(&*value));
        } else {
            Stack<T>::Push(L, *value);
        }
        return 1;
    } else if constexpr (HandleType<V>) {
        static_assert(std::is_lvalue_reference_v<R>, "handle objects are returned by reference");
        detail::PushHandle(L, detail::TagOf<V>(), HandleTraits<V>::IdOf(value),
                           const_cast<V*>(&value));
        return 1;
    } else if constexpr (
        requires { std::tuple_size<V>::value; } && !requires { Stack<V>::kOptional; }) {
        return std::apply([L](auto&&... items) { return (PushResult(L, items) + ... + 0); },
                          std::forward<R>(value));
    } else {
        Stack<V>::Push(L, std::forward<R>(value));
        return 1;
    }
}

template <class R>
std::string ResultName(lua_State* L) {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<V>) {
        return "";
    } else if constexpr (std::is_pointer_v<V>) {
        return Arg<V>::Name(L);
    } else if constexpr (HandleType<V>) {
        return Arg<V&>::Name(L);
    } else if constexpr (requires { std::tuple_size<V>::value; }) {
        return [L]<size_t... I>(std::index_sequence<I...>) {
            std::string text;
            ((text += (I ? ", " : "") + ResultName<std::tuple_element_t<I, V>>(L)), ...);
            return text;
        }
        (std::make_index_sequence<std::tuple_size_v<V>>());
    } else {
        return Stack<V>::Name(L);
    }
}

}  // namespace luahost
