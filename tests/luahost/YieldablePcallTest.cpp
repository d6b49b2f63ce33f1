// A coroutine may yield inside pcall and xpcall on every runtime: LuaJIT does it itself,
// PUC Lua through the host's versions of the two.

#include "luahost/YieldablePcall.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"

namespace luahost {
namespace {

class YieldablePcallTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
    }
    // Runs `code` as the body of a coroutine resumed with 1, 2, 3, ... until it ends; the
    // values it yielded and returned, joined, or the error it ended with.
    std::string Drive(const std::string& code) {
        std::string wrapped = "local co = coroutine.create(function(...) " + code + " end)\n" +
                              R"(local out, i = {}, 0
            local function take(ok, ...)
                if not ok then return "error: " .. tostring(...) end
                for k = 1, select("#", ...) do out[#out + 1] = tostring((select(k, ...))) end
            end
            while true do
                i = i + 1
                local failed = take(coroutine.resume(co, i))
                if failed then return failed end
                if coroutine.status(co) == "dead" then return table.concat(out, " ") end
                out[#out + 1] = "|"
            end)";
        std::string code2 = "__r = (function() " + wrapped + " end)()";
        EXPECT_EQ(lua.DoString(code2, "=test"), CallStatus::Ok) << code2;
        lua_getglobal(lua.Raw(), "__r");
        std::string text = lua_tostring(lua.Raw(), -1) ? lua_tostring(lua.Raw(), -1) : "";
        lua_pop(lua.Raw(), 1);
        return text;
    }
    engine::CapturedLog log;
    LuaState lua;
};

TEST_F(YieldablePcallTest, YieldsPassThroughPcallAndXpcall) {
    struct Case {
        std::string code;
        std::string result;
    };
    const std::vector<Case> cases = {
        // Yields go out, resume values come back in, results and errors as pcall's.
        {"return pcall(function(a) local b = coroutine.yield(a + 10) return a, b, nil end, 5)",
         "15 | true 5 2 nil"},
        {"return pcall(function() coroutine.yield('w') error('late', 0) end)", "w | false late"},
        {"return pcall(function() error({code = 7}) end)", "false table: "},
        {"return pcall(function() return pcall(function() coroutine.yield('deep') "
         "error('inner', 0) end) end)",
         "deep | true false inner"},
        {"return xpcall(function() coroutine.yield('x') error('bad', 0) end, "
         "function(m) return 'handled ' .. m end)",
         "x | false handled bad"},
        {"return xpcall(function() coroutine.yield('y') return 'fine' end, print)",
         "y | true fine"},
        // The runtime's own call for what is not a Lua function.
        {"return pcall(nil)", "false attempt to call a nil value"},
        {"return pcall(select, '#', 1, 2)", "true 2"},
        {"return pcall(function(...) return select('#', ...) end, nil, nil)", "true 2"},
    };
    for (const Case& c : cases) {
        std::string got = Drive(c.code);
        EXPECT_EQ(got.substr(0, c.result.size()), c.result) << c.code << "\n" << got;
    }
    // Outside a coroutine, the ones of the runtime.
    EXPECT_EQ(lua.DoString("assert(select(2, pcall(error, 'm', 0)) == 'm')"), CallStatus::Ok);
}

}  // namespace
}  // namespace luahost
