// The conversions the binding adds for JSON documents and date tables, as scripts reach
// them: a bound function receives the converted value or the script gets a clear error.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "luahost/LuaState.h"
#include "luahost/binding/DateTimeStack.h"
#include "luahost/binding/Function.h"
#include "luahost/binding/JsonStack.h"

namespace luahost {
namespace {

class ConversionStackTest : public ::testing::Test {
protected:
    ConversionStackTest() {
        EXPECT_TRUE(lua.Start());
        detail::PushCallable(lua.Raw(),
                             [](nlohmann::ordered_json document) { return document.dump(); });
        lua_setglobal(lua.Raw(), "json");
        detail::PushCallable(lua.Raw(), [](std::tm time) {
            return std::to_string(time.tm_year + 1900) + "-" + std::to_string(time.tm_mon + 1) +
                   "-" + std::to_string(time.tm_mday) + " " + std::to_string(time.tm_hour) + ":" +
                   std::to_string(time.tm_min) + ":" + std::to_string(time.tm_sec);
        });
        lua_setglobal(lua.Raw(), "date");
    }
    // What `call` returns, or "error: <message>" when it raises.
    std::string Result(const std::string& call) {
        // Not a tail call, so the error names the function on every runtime.
        std::string code = "local ok, r = pcall(function() local r = " + call +
                           "; return r end); __r = ok and r or ('error: ' .. tostring(r))";
        EXPECT_EQ(lua.DoString(code, "=test"), CallStatus::Ok) << code;
        lua_getglobal(lua.Raw(), "__r");
        std::string text = lua_tostring(lua.Raw(), -1) ? lua_tostring(lua.Raw(), -1) : "";
        lua_pop(lua.Raw(), 1);
        return text;
    }
    LuaState lua;
};

TEST_F(ConversionStackTest, JsonFromTablesAndText) {
    struct Case {
        std::string argument;
        std::string expected;  // the dump, or the start of the error
    };
    const std::vector<Case> cases = {
        {"{3, 'a', true}", R"([3,"a",true])"},
        {"{b = 1, a = {x = 2.5}}", R"({"a":{"x":2.5},"b":1})"},  // keys sorted: stable text
        {"{[1] = 'a', [3] = 'c'}", R"({"1":"a","3":"c"})"},      // a hole: an object
        {"{}", "{}"},
        {"'{\"z\":1,\"a\":2}'", R"({"z":1,"a":2})"},  // text keeps its member order
        {"'{oops'", "error: test:1: bad argument #1 to 'json' (malformed JSON text)"},
        {"{f = print}",
         "error: test:1: bad argument #1 to 'json' (cannot put a function into JSON)"},
        {"{x = 0/0}", "error: test:1: bad argument #1 to 'json' (cannot put inf or nan into JSON)"},
        {"{[true] = 1}",
         "error: test:1: bad argument #1 to 'json' (JSON object keys must be strings"},
        {"(function() local t = {}; t.t = t; return t end)()",
         "error: test:1: bad argument #1 to 'json' (table nested too deeply for JSON"},
        {"7", "error: test:1: bad argument #1 to 'json' (table or JSON text expected, got number)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        std::string got = Result("json(" + c.argument + ")");
        EXPECT_NE(got.find(c.expected), std::string::npos) << got;
    }
}

TEST_F(ConversionStackTest, DateTablesAsOsDateGivesThem) {
    EXPECT_EQ(Result("date({year = 2026, month = 12, day = 24, hour = 1, min = 2, sec = 3})"),
              "2026-12-24 1:2:3");
    // A missing hour becomes 12 and not 0, so a table with a date alone means noon.
    EXPECT_EQ(Result("date({year = 2026, month = 1, day = 2})"), "2026-1-2 12:0:0")
        << "hour 12, min and sec 0 when missing, as os.time";
    // Unlike the time of day, the month has no default: leaving it out is an error that names the
    // field.
    EXPECT_NE(Result("date({year = 2026, day = 2})").find("field 'month' missing in date table"),
              std::string::npos);
    // A string is refused outright; no attempt is made to parse a date out of text.
    EXPECT_NE(Result("date('today')").find("date table expected, got string"), std::string::npos);
}

}  // namespace
}  // namespace luahost
