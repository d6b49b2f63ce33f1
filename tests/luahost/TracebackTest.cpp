/*
 * Compares stack tracebacks with their exact text, so a change in frame names, order or line
 * breaks fails here. Two tests let a chunk fail under DoString and read the one error it logs; the
 * last builds a failed coroutine by hand and calls PushTraceback on it directly.
 */
#include "luahost/Traceback.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"

namespace luahost {
namespace {

class TracebackTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
    }
    // The one error the chunk logs.
    std::string ErrorOf(const char* code) {
        // The log is not cleared first, so use this once in a test: a second call would find two
        // entries and fail the count below.
        EXPECT_EQ(lua.DoString(code, "=t"), CallStatus::RuntimeError);
        auto entries = log.Entries();
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? std::string() : entries.back().text;
    }
    engine::CapturedLog log;
    LuaState lua;
};

// Both runtimes give this exact text: named functions, main chunk, the C function that raised.
TEST_F(TracebackTest, HostCallErrorsCarryTheSameTextOnEveryRuntime) {
    // The handler on the third line has no name, so its frame is shown by where it was defined,
    // <t:3>. Moving code between the lines of this chunk changes the expected numbers.
    EXPECT_EQ(ErrorOf("local function inner() error('boom') end\n"
                      "function outer() inner() end\n"
                      "local t = setmetatable({}, {__index = function() outer() end})\n"
                      "local _ = t.x\n"),
              "Lua error in =t: t:1: boom\n"
              "stack traceback:\n"
              "\t[C]: in function 'error'\n"
              "\tt:1: in function 'inner'\n"
              "\tt:2: in function 'outer'\n"
              "\tt:3: in function <t:3>\n"
              "\tt:4: in main chunk");
}

TEST_F(TracebackTest, DeepStacksKeepTheFirstTwelveAndTheLastTenLevels) {
    // down(n - 1) is not a tail call, so each call keeps its frame. With n from 5000 to 0 that is
    // 5001 frames of down, plus error on top and the main chunk below, far more than the 22 that
    // are shown.
    std::string text = ErrorOf(
        "function down(n) if n == 0 then error('deep') end down(n - 1) end\n"
        "down(5000)\n");
    auto lines = [&](std::string_view s) {
        size_t n = 0;
        for (char c : s) {
            // The comparison adds 1 for each line break, so the message itself, having none before
            // it, is left out of the expected sum.
            n += c == '\n';
        }
        return n;
    };
    // Message, header, 12 levels, "...", 10 levels.
    EXPECT_EQ(lines(text), 1u + 12u + 1u + 10u) << text;
    EXPECT_NE(text.find("\n\t...\n\tt:1: in function 'down'"), std::string::npos) << text;
    // The expected ending is 19 characters long, tab included. Comparing just the tail shows that
    // the last level is kept and nothing follows it.
    EXPECT_EQ(text.substr(text.size() - 19), "\tt:2: in main chunk") << text;
}

// The traceback of another thread (a failed coroutine), from its level 0.
TEST_F(TracebackTest, OtherThreads) {
    lua_State* L = lua.Raw();
    // No chunk name is given, so Lua makes one from the source text, which is why the expected
    // lines repeat the code in [string "..."].
    ASSERT_EQ(luaL_loadstring(L, "local function f() error('in co') end f()"), 0);
    lua_State* co = lua_newthread(L);
    // Puts the thread below the chunk, so that lua_xmove takes the chunk and the thread stays on
    // L's stack, where the collector cannot free it.
    lua_insert(L, -2);
    lua_xmove(L, co, 1);
    // A coroutine that ends in an error is not unwound, so its frames can still be read, and its
    // message is on top of its own stack.
    ASSERT_EQ(lua_resume(co, 0), LUA_ERRRUN);
    PushTraceback(L, co, lua_tostring(co, -1), 0);
    EXPECT_EQ(std::string(lua_tostring(L, -1)),
              "[string \"local function f() error('in co') end f()\"]:1: in co\n"
              "stack traceback:\n"
              "\t[C]: in function 'error'\n"
              "\t[string \"local function f() error('in co') end f()\"]:1: in function 'f'\n"
              "\t[string \"local function f() error('in co') end f()\"]:1: in main chunk");
    // The two values are the traceback text and the thread.
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace luahost
