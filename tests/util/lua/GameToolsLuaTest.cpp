/*
 * Calls the GameTools functions from Lua code and checks the values and errors that come back. The
 * fixture builds preferences, a string store over them and a Lua state with the functions bound.
 * Run executes statements, Eval turns an expression into a C++ value through a Lua global, and
 * ErrorOf combines both around pcall. Globals set by one chunk stay visible to the next until
 * Reopen starts a new state.
 */
#include "util/lua/GameToolsLua.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "luahost/LuaState.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/Function.h"
#include "services/PlayerServices.h"
#include "support/TempDir.h"
#include "support/TextChecks.h"
#include "util/GameTools.h"

namespace {

// A Lua state with GameTools over stored preferences in a file; Reopen() is a restart.
class GameToolsLua : public ::testing::Test {
protected:
    GameToolsLua() { Reopen(); }

    // Teardown runs from user to used: the Lua state, then the string store, which was built on
    // *prefs, then the preferences. The file in dir is left alone, so stored values outlive the
    // call. A failed ASSERT_TRUE leaves only this function, not the constructor or test that
    // called it.
    void Reopen() {
        lua.Close();
        strings.reset();
        prefs.reset();
        prefs = std::make_unique<engine::Prefs>(dir.File("prefs.sqlite"));
        strings = std::make_shared<services::EngineStringPrefs>(*prefs);
        ASSERT_TRUE(lua.Start());
        BindGameTools(lua.Raw(), strings);
        // 64-bit integers as the binding hands them to scripts (123LL, 123ULL under LuaJIT).
        luahost::detail::PushCallable(lua.Raw(), [](int64_t v) { return v; });
        lua_setglobal(lua.Raw(), "I64");
        luahost::detail::PushCallable(lua.Raw(), [](uint64_t v) { return v; });
        lua_setglobal(lua.Raw(), "U64");
        luahost::ClassBinder<engine::Vector3>(lua.Raw(), "Vector3")
            .Constructor<float, float, float>();
    }
    void Run(const std::string& code) {
        ASSERT_EQ(lua.DoString(code, "=test"), luahost::CallStatus::Ok) << code;
    }
    // Uses EXPECT because gtest's ASSERT macros need a void function. If the chunk fails, __result
    // keeps its previous value and that is what gets returned. The value is converted before the
    // pop, which leaves the Lua stack balanced.
    luahost::LuaValue Eval(const std::string& expression) {
        EXPECT_EQ(lua.DoString("__result = " + expression, "=test"), luahost::CallStatus::Ok)
            << expression;
        lua_getglobal(lua.Raw(), "__result");
        luahost::LuaValue value = luahost::LuaValue::FromStack(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        return value;
    }
    // The message of the Lua error `call` raises; "" when it does not raise.
    std::string ErrorOf(const std::string& call) {
        // The call sits inside the function given to pcall, so errors raised while evaluating its
        // arguments count too. A syntax error does not: the whole chunk fails to compile and Run
        // reports it.
        Run("local ok, message = pcall(function() return " + call +
            " end); __error = not ok and message or ''");
        return Eval("__error").AsString();
    }

    // Members are destroyed in reverse order, so the Lua state goes first and the directory
    // holding the preferences file last.
    testsupport::TempDir dir;
    std::unique_ptr<engine::Prefs> prefs;
    std::shared_ptr<services::EngineStringPrefs> strings;
    luahost::LuaState lua;
};

// Exact at every unit boundary: 10^12 once came out as "9999" "B".
TEST_F(GameToolsLua, UnitConvertGivesExactNumberAndUnit) {
    struct Case {
        std::string value;  // Lua expression
        std::string number;
        std::string unit;
    };
    // The number is cut, not rounded. K divides by 1000 but covers only 1000 to 9999; from 10^4
    // on, each unit spans four digits, so 12345 / 10^4 gives 1 M and 99999999 / 10^4 gives 9999 M.
    // Negative values come back whole with no unit. 9999999999999999 needs I64 because a double
    // would round it to 10^16 and yield 1 E.
    const std::vector<Case> cases = {
        {"999", "999", ""},
        {"-5", "-5", ""},
        {"-123456789", "-123456789", ""},
        {"I64('-9223372036854775807') - 1", "-9223372036854775808", ""},
        {"1000", "1", "K"},
        {"9999", "9", "K"},
        {"10000", "1", "M"},
        {"12345", "1", "M"},
        {"10^6 - 1", "99", "M"},
        {"10^6", "100", "M"},
        {"99999999", "9999", "M"},
        {"10^8", "1", "B"},
        {"10^9", "10", "B"},
        {"123456789012", "1234", "B"},
        {"10^12 - 1", "9999", "B"},
        {"10^12", "1", "T"},
        {"3 * 10^12", "3", "T"},
        {"I64('9999999999999999')", "9999", "T"},
        {"I64('10000000000000000')", "1", "E"},
        {"I64('9223372036854775807')", "922", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // parts must be a global, since a local would end with this chunk before the Eval calls
        // read it.
        Run("parts = GameTools.UnitConvert(" + c.value + ")");
        EXPECT_EQ(Eval("#parts").AsInteger(), 2);
        EXPECT_EQ(Eval("parts[1]").AsString(), c.number);
        EXPECT_EQ(Eval("parts[2]").AsString(), c.unit);
    }
}

TEST_F(GameToolsLua, RandomFunctionDrawsAnArrayOrRaises) {
    // The upper bound is exclusive: three draws from 0 to 3 must be 0, 1 and 2 in some order.
    // Length 3 with all three seen rules out duplicates.
    Run(R"(
        local r = GameTools.RandomFunction(3, 0, 3)
        local seen = {}
        for _, v in ipairs(r) do seen[v] = true end
        permutation = #r == 3 and seen[0] and seen[1] and seen[2]
    )");
    EXPECT_TRUE(Eval("permutation").AsBool());
    // Five distinct values cannot come from a range of three, and a reversed range is refused as
    // well.
    EXPECT_NE(ErrorOf("GameTools.RandomFunction(5, 0, 3)"), "");
    EXPECT_NE(ErrorOf("GameTools.RandomFunction(1, 4, 3)"), "");
}

TEST_F(GameToolsLua, NumbersForScripts) {
    // The exponent counts extra multiplications, so pow(x, n) is x^(n+1): pow(2, 2) is 8 and
    // pow(2, 0) is 2.
    EXPECT_EQ(Eval("GameTools.pow(2, 0)").AsNumber(), 2.0);
    EXPECT_EQ(Eval("GameTools.pow(2, 2)").AsNumber(), 8.0);
    EXPECT_EQ(Eval("GameTools.pow(1.5, 1)").AsNumber(), 2.25);
    EXPECT_NE(ErrorOf("GameTools.pow(1e20, 3)"), "") << "beyond the decimal range";
    EXPECT_EQ(Eval("GameTools.division(7, 2)").AsNumber(), 3.0);
    // Division truncates toward zero, where flooring would give -4; a zero divisor yields 0
    // instead of an error.
    EXPECT_EQ(Eval("GameTools.division(-7, 2)").AsNumber(), -3.0);
    EXPECT_EQ(Eval("GameTools.division(5, 0)").AsNumber(), 0.0);
    EXPECT_EQ(Eval("GameTools.addition(40, 2)").AsString(), "42");
    EXPECT_TRUE(Eval("GameTools.compare(3, 2)").AsBool());
    EXPECT_FALSE(Eval("GameTools.compare(2, 2)").AsBool(true));
    EXPECT_FALSE(Eval("GameTools.IsBangs()").AsBool(true));
    // The angle is that of the first point seen from the second, measured from the positive x
    // axis. It is signed, so straight down is -90, not 270.
    EXPECT_NEAR(Eval("GameTools.angle_360(Vector3.New(0, -1, 0), Vector3.New(0, 0, 0))").AsNumber(),
                -90.0, 1e-4);
    EXPECT_EQ(Eval("GameTools.angle_360(Vector3.New(-1, 0, 0), Vector3.New(0, 0, 0))").AsNumber(),
              180.0);
    EXPECT_NE(ErrorOf("GameTools.angle_360({x = 1}, Vector3.New(0, 0, 0))"), "");
}

// Values past 2^53 are exact when they come as 64-bit integers of the binding (LuaJIT's
// cdata, or boxes without ffi) or decimal text; a Lua number there would already have
// lost its last digits.
TEST_F(GameToolsLua, SixtyFourBitArgumentsAreExact) {
    struct Case {
        std::string call;
        std::string result;  // tostring of the result
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; compared as doubles, it and 2^53
    // would be equal and compare would return false. The lowest int64 plus -1 wraps round to the
    // highest.
    const std::vector<Case> cases = {
        {R"(GameTools.addition("9007199254740993", "0"))", "9007199254740993"},
        {"GameTools.addition(I64('9007199254740993'), 1)", "9007199254740994"},
        {"GameTools.addition(I64('-9223372036854775807') - 1, -1)", "9223372036854775807"},
        {R"(GameTools.addition("+12", I64('-2')))", "10"},
        {"GameTools.addition(U64('4611686018427387904'), 0)", "4611686018427387904"},
        {R"(GameTools.compare("9007199254740993", "9007199254740992"))", "true"},
        {"GameTools.compare(I64('9007199254740993'), I64('9007199254740992'))", "true"},
        {R"(GameTools.division("9223372036854775807", I64('9223372036854775807')))", "1"},
        {"GameTools.UnitConvert(I64('10000000000000000'))[2]", "E"},
        {R"(GameTools.addition("1e3", " 5 "))", "1005"},  // Lua's own numeric text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Eval("tostring(" + c.call + ")").AsString(), c.result) << c.call;
    }
    // These must raise rather than be clamped or cut: trailing letters, 2^63 as text, as a Lua
    // number, an unsigned value above the int64 maximum, and a table.
    for (const std::string& bad :
         {std::string(R"(GameTools.addition("12a", 1))"),
          std::string(R"(GameTools.addition("9223372036854775808", 1))"),
          std::string("GameTools.addition(U64('18446744073709551615'), 1)"),
          std::string("GameTools.addition(2^63, 1)"), std::string("GameTools.compare({}, 1)")}) {
        EXPECT_NE(ErrorOf(bad), "") << bad;
    }
}

TEST_F(GameToolsLua, TimeAddressAndVibration) {
    // The two clocks are read at different moments, hence the tolerance of five seconds.
    EXPECT_NEAR(Eval("GameTools.ConvertDateTimeInt()").AsNumber(),
                static_cast<double>(std::time(nullptr)), 5);
    EXPECT_EQ(Eval("GameTools.ConvertDateTimeInt(os.date('*t', 1700000000))").AsInteger(),
              1700000000);

    std::string ip = Eval("GameTools.GetIP(ADDRESSFAM.IPv4)").AsString();
    in_addr parsed{};
    // inet_pton returns 1 only for a valid dotted IPv4 address, so an empty string fails here.
    EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
    EXPECT_EQ(ip, GameTools::GetIP(ADDRESSFAM::IPv4).value().value_or("?"));
    EXPECT_NE(ErrorOf("GameTools.GetIP(7)"), "");

    // The capture has to exist before the calls. Between them, the two calls must log the 10 ms
    // vibration exactly once.
    engine::CapturedLog log;
    Run("GameTools.SetVibrator(); GameTools.Vibrator()");
    EXPECT_EQ(log.Count("vibrate 10 ms"), 1u);
}

TEST_F(GameToolsLua, GetUdidIsKeptAcrossRestarts) {
    std::string first = Eval("GameTools.GetUdid()").AsString();
    EXPECT_TRUE(testsupport::IsLowerHex(first, 32)) << first;
    EXPECT_EQ(Eval("GameTools.GetUdid()").AsString(), first);
    // The new state and store share nothing in memory with the old ones, so an equal id must have
    // come from the file.
    Reopen();
    EXPECT_EQ(Eval("GameTools.GetUdid()").AsString(), first);
    EXPECT_EQ(prefs->GetString("udid"), first);

    // Dropping the fixture's pointer is enough to make the call raise, so the binding does not
    // keep the store alive; its owner must hold it as long as scripts need it.
    strings.reset();
    EXPECT_NE(ErrorOf("GameTools.GetUdid()"), "") << "the preferences are gone";
}

}  // namespace
