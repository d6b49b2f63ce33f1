// 64-bit integers between C++ and Lua. Under LuaJIT they are int64_t / uint64_t cdata, read
// and made through the ffi library of the state. A state without ffi (PUC Lua 5.1) gets a
// boxed integer of ours instead: a userdata with the arithmetic, comparisons and text of
// the cdata, so scripts treat both alike. Decimal text is parsed exactly.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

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

// ---- The boxed integer of states without ffi ----

struct Box {
    uint64_t bits;
    bool isUnsigned;
};

// The registry slot of the boxes' metatable.
const char kBoxMetaKey = 0;

const Box* ToBox(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) {
        return nullptr;
    }
    lua_pushlightuserdata(L, const_cast<char*>(&kBoxMetaKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool isBox = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return isBox ? static_cast<const Box*>(lua_touserdata(L, index)) : nullptr;
}

const char* BoxTypeName(lua_State* L, int index) {
    const Box* box = ToBox(L, index);
    if (box) {
        return box->isUnsigned ? "uint64_t" : "int64_t";
    }
    return luaL_typename(L, index);
}

// A number as the cdata convert it: truncated; NaN and values out of the target's range
// give the bits 2^63, as the x86-64 conversion does.
uint64_t BitsOfNumber(lua_Number n, bool isUnsigned) {
    const lua_Number t = std::trunc(n);
    if (isUnsigned) {
        if (t >= 0 && t < 18446744073709551616.0) {
            return static_cast<uint64_t>(t);
        }
    } else if (t >= -9223372036854775808.0 && t < 9223372036854775808.0) {
        return static_cast<uint64_t>(static_cast<int64_t>(t));
    }
    return uint64_t{1} << 63;
}

// The two operands of a binary metamethod, in the type of the result: unsigned when
// either is unsigned. Anything but a box or a number is an error, as for cdata.
struct Operands {
    uint64_t a;
    uint64_t b;
    bool isUnsigned;
};

Operands BinaryOperands(lua_State* L, const char* what) {
    const Box* boxes[2] = {ToBox(L, 1), ToBox(L, 2)};
    bool isUnsigned = false;
    for (int i = 0; i < 2; ++i) {
        if (!boxes[i] && lua_type(L, i + 1) != LUA_TNUMBER) {
            luaL_error(L, "attempt to %s '%s' and '%s'", what, BoxTypeName(L, 1),
                       BoxTypeName(L, 2));
        }
        isUnsigned = isUnsigned || (boxes[i] && boxes[i]->isUnsigned);
    }
    uint64_t bits[2];
    for (int i = 0; i < 2; ++i) {
        bits[i] = boxes[i] ? boxes[i]->bits : BitsOfNumber(lua_tonumber(L, i + 1), isUnsigned);
    }
    return {bits[0], bits[1], isUnsigned};
}

constexpr uint64_t kMinBits = uint64_t{1} << 63;

uint64_t Divide(const Operands& o) {
    if (o.isUnsigned) {
        return o.b == 0 ? kMinBits : o.a / o.b;
    }
    const auto a = static_cast<int64_t>(o.a);
    const auto b = static_cast<int64_t>(o.b);
    if (b == 0 || (o.a == kMinBits && b == -1)) {
        return kMinBits;
    }
    return static_cast<uint64_t>(a / b);
}

// The remainder takes the sign of the dividend, as C's.
uint64_t Remainder(const Operands& o) {
    if (o.isUnsigned) {
        return o.b == 0 ? kMinBits : o.a % o.b;
    }
    const auto a = static_cast<int64_t>(o.a);
    const auto b = static_cast<int64_t>(o.b);
    if (b == 0) {
        return kMinBits;
    }
    if (o.a == kMinBits && b == -1) {
        return 0;
    }
    return static_cast<uint64_t>(a % b);
}

// Whole powers, wrapping; a negative signed exponent leaves 1 / a^-b truncated.
uint64_t Power(const Operands& o) {
    uint64_t base = o.a;
    uint64_t exponent = o.b;
    if (!o.isUnsigned && static_cast<int64_t>(o.b) < 0) {
        switch (static_cast<int64_t>(o.a)) {
            case 0:
                return static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            case 1:
                return 1;
            case -1:
                return (o.b & 1) ? o.a : 1;
            default:
                return 0;
        }
    }
    uint64_t result = 1;
    while (exponent) {
        if (exponent & 1) {
            result *= base;
        }
        base *= base;
        exponent >>= 1;
    }
    return result;
}

void PushBox(lua_State* L, uint64_t bits, bool isUnsigned);

template <char Op>
int Arith(lua_State* L) {
    const Operands o = BinaryOperands(L, "perform arithmetic on");
    uint64_t r = 0;
    switch (Op) {
        case '+':
            r = o.a + o.b;
            break;
        case '-':
            r = o.a - o.b;
            break;
        case '*':
            r = o.a * o.b;
            break;
        case '/':
            r = Divide(o);
            break;
        case '%':
            r = Remainder(o);
            break;
        case '^':
            r = Power(o);
            break;
    }
    PushBox(L, r, o.isUnsigned);
    return 1;
}

int Negate(lua_State* L) {
    const Box* box = ToBox(L, 1);
    PushBox(L, box ? uint64_t{0} - box->bits : 0, box && box->isUnsigned);
    return 1;
}

// Lua calls these only with two boxes.
template <char Op>
int Compare(lua_State* L) {
    const Operands o = BinaryOperands(L, "compare");
    bool r = false;
    if (Op == '=') {
        r = o.a == o.b;
    } else if (o.isUnsigned) {
        r = Op == '<' ? o.a < o.b : o.a <= o.b;
    } else {
        const auto a = static_cast<int64_t>(o.a);
        const auto b = static_cast<int64_t>(o.b);
        r = Op == '<' ? a < b : a <= b;
    }
    lua_pushboolean(L, r);
    return 1;
}

// Concatenation is refused, as for cdata: a script writes tostring(v) .. "".
int Concat(lua_State* L) {
    return luaL_error(L, "attempt to concatenate '%s' and '%s'", BoxTypeName(L, 1),
                      BoxTypeName(L, 2));
}

// "123LL", "123ULL": the text of the cdata.
int BoxToString(lua_State* L) {
    const Box* box = ToBox(L, 1);
    if (!box) {
        return luaL_error(L, "int64 expected");
    }
    std::string text = box->isUnsigned ? std::to_string(box->bits) + "ULL"
                                       : std::to_string(static_cast<int64_t>(box->bits)) + "LL";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

void PushBoxMetatable(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kBoxMetaKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    static constexpr luaL_Reg kMethods[] = {
        {"__add", &Arith<'+'>},  {"__sub", &Arith<'-'>},       {"__mul", &Arith<'*'>},
        {"__div", &Arith<'/'>},  {"__mod", &Arith<'%'>},       {"__pow", &Arith<'^'>},
        {"__unm", &Negate},      {"__eq", &Compare<'='>},      {"__lt", &Compare<'<'>},
        {"__le", &Compare<'l'>}, {"__tostring", &BoxToString}, {"__concat", &Concat},
        {nullptr, nullptr},
    };
    lua_createtable(L, 0, 13);
    for (const luaL_Reg* m = kMethods; m->name; ++m) {
        lua_pushcfunction(L, m->func);
        lua_setfield(L, -2, m->name);
    }
    // getmetatable() on a box gives this, not the table that would let a script change it.
    lua_pushliteral(L, "int64");
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, const_cast<char*>(&kBoxMetaKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushBox(lua_State* L, uint64_t bits, bool isUnsigned) {
    new (lua_newuserdata(L, sizeof(Box))) Box{bits, isUnsigned};
    PushBoxMetatable(L);
    lua_setmetatable(L, -2);
}

void PushMade(lua_State* L, uint64_t bits, bool isUnsigned) {
    const auto hi = static_cast<uint32_t>(bits >> 32);
    const auto lo = static_cast<uint32_t>(bits);
    if (!PushHelper(L, "make")) {
        PushBox(L, bits, isUnsigned);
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

bool Int64FromBoxed(lua_State* L, int index, int64_t& value, bool& isUnsigned) {
    if (const Box* box = ToBox(L, index)) {
        value = static_cast<int64_t>(box->bits);
        isUnsigned = box->isUnsigned;
        return true;
    }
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
