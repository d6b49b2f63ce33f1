// 64-bit integers past 2^53 as scripts see them: LuaJIT's int64_t / uint64_t cdata, or the
// boxed integers that stand in for them where the runtime has no ffi (PUC Lua 5.1, or a
// LuaJIT state whose ffi is hidden here). Every case gives the same text either way.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"
#include "luahost/binding/Function.h"

namespace luahost {
namespace {

class Int64Test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
        lua_State* L = lua.Raw();
        if (GetParam()) {
            // Before the first 64-bit value: the binding then finds no ffi.
            ASSERT_EQ(lua.DoString("package.loaded.ffi = nil"), CallStatus::Ok);
        }
        detail::PushCallable(L, [](int64_t v) { return v; });
        lua_setglobal(L, "I64");
        detail::PushCallable(L, [](uint64_t v) { return v; });
        lua_setglobal(L, "U64");
        // The value as C++ received it.
        detail::PushCallable(L, [](int64_t v) { return std::to_string(v); });
        lua_setglobal(L, "Text");
        detail::PushCallable(L, [](uint64_t v) { return std::to_string(v); });
        lua_setglobal(L, "UText");
    }
    // tostring of the expression's value, or "error: <message>".
    std::string Show(const std::string& expression) {
        std::string code = "local ok, r = pcall(function() local v = " + expression +
                           "; return tostring(v) end); __r = ok and r or ('error: ' .. r)";
        EXPECT_EQ(lua.DoString(code, "=test"), CallStatus::Ok) << code;
        lua_getglobal(lua.Raw(), "__r");
        std::string text = lua_tostring(lua.Raw(), -1) ? lua_tostring(lua.Raw(), -1) : "";
        lua_pop(lua.Raw(), 1);
        return text;
    }
    engine::CapturedLog log;
    LuaState lua;
};

TEST_P(Int64Test, ExactBothWaysWithTheArithmeticOfCdata) {
    struct Case {
        std::string expression;
        std::string shown;
    };
    const std::string max = "I64('9223372036854775807')";
    const std::string min = "I64('-9223372036854775808')";
    const std::vector<Case> cases = {
        // Up to 2^53 a plain number, past it exact.
        {"I64('9007199254740992')", "9.007199254741e+15"},
        {"I64('9007199254740993')", "9007199254740993LL"},
        {"U64('18446744073709551615')", "18446744073709551615ULL"},
        {"Text(I64('-9007199254740995'))", "-9007199254740995"},
        {"UText(U64('18446744073709551615'))", "18446744073709551615"},
        {"Text(" + min + ")", "-9223372036854775808"},
        // Arithmetic wraps; numbers are truncated into the integer's type.
        {"I64('9007199254740993') + 1", "9007199254740994LL"},
        {"1 + I64('9007199254740993')", "9007199254740994LL"},
        {max + " + 1", "-9223372036854775808LL"},
        {min + " - 1", "9223372036854775807LL"},
        {max + " * 2", "-2LL"},
        {max + " + 1.9", "-9223372036854775808LL"},
        {"-" + min, "-9223372036854775808LL"},
        {"-U64('18446744073709551615')", "1ULL"},
        {max + " + U64('18446744073709551615')", "9223372036854775806ULL"},
        // Division truncates; the remainder has the dividend's sign; by zero gives 2^63.
        {"-" + max + " / 2", "-4611686018427387903LL"},
        {"-" + max + " % 10", "-7LL"},
        {max + " % -10", "7LL"},
        {max + " / 0", "-9223372036854775808LL"},
        {max + " % 0", "-9223372036854775808LL"},
        {min + " / -1", "-9223372036854775808LL"},
        {min + " % -1", "0LL"},
        {"U64('18446744073709551615') / 0", "9223372036854775808ULL"},
        // Whole powers.
        {max + " ^ 0", "1LL"},
        {"(" + max + " - " + max + " + 3) ^ 40", "-6289078614652622815LL"},
        {"U64('18446744073709551615') ^ 2", "1ULL"},
        {max + " ^ -1", "0LL"},
        // Comparisons by value, unsigned when either is.
        {"I64('9007199254740993') == I64('9007199254740993')", "true"},
        {"I64('9007199254740993') == I64('9007199254740995')", "false"},
        {min + " < " + max, "true"},
        {max + " <= " + max, "true"},
        {"I64('-9007199254740993') < U64('9007199254740993')", "false"},
        // What cdata refuse.
        {max + " + 'x'", "error: test:1: attempt to perform arithmetic on 'int64_t' and 'string'"},
        {max + " .. ''", "error: test:1: attempt to concatenate 'int64_t' and 'string'"},
        {"{} + " + max, "error: test:1: attempt to perform arithmetic on 'table' and 'int64_t'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(c.expression), c.shown) << c.expression;
    }
}

INSTANTIATE_TEST_SUITE_P(Runtime, Int64Test, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithoutFfi" : "AsIs"; });

}  // namespace
}  // namespace luahost
