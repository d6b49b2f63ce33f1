/*
 * Starts a LuaState, feeds it a small script and checks what the host gets back: results, statuses
 * and log entries. Chunks go in through DoString, DoFile or RunModule and answer with a
 * CallStatus, while Call and CallFunction find a function by its dotted name and answer with its
 * results or with nothing. A failure shows as that empty answer or status plus an error in the
 * captured log, and the state stays usable afterwards. Some checks reach under the wrapper through
 * Raw() and must leave the Lua stack as they found it.
 */
#include "luahost/LuaState.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/Log.h"

namespace luahost {
namespace {

// log is declared before lua, so it is already capturing when SetUp starts the state and is still
// there while the state is destroyed.
class LuaStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
        // Each function here adds to calls before it does its work, so Count() can tell a function
        // that ran and failed from one that was not reached.
        ASSERT_EQ(lua.DoString(R"(
            calls = 0
            Game = { Sub = {} }
            function Game.OnInitOK(a, b) calls = calls + 1; return a + b, "sum", nil, true end
            function Game.Sub.Echo(...) calls = calls + 1; return ... end
            function Game.Fail() calls = calls + 1; error("boom") end
            Game.NotAFunction = 5
        )"),
                  CallStatus::Ok);
    }
    // Pops what it pushed, so it can be used between checks without shifting the stack.
    double Count() {
        lua_getglobal(lua.Raw(), "calls");
        double n = lua_tonumber(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        return n;
    }
    engine::CapturedLog log;
    LuaState lua;
};

TEST_F(LuaStateTest, CallByDottedNameReturnsAllResults) {
    // 2 + 3.5 gives 5.5. The nil in the middle holds its place, so four results come back and true
    // is still at index 3.
    auto results = lua.Call("Game.OnInitOK", 2, 3.5);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 4u);
    EXPECT_EQ((*results)[0].AsNumber(), 5.5);
    EXPECT_EQ((*results)[1].AsString(), "sum");
    EXPECT_TRUE((*results)[2].IsNil());
    EXPECT_TRUE((*results)[3].AsBool());

    auto echoed = lua.CallFunction("Game.Sub.Echo", {LuaValue(7), LuaValue("x"), LuaValue(false)});
    ASSERT_TRUE(echoed);
    ASSERT_EQ(echoed->size(), 3u);
    EXPECT_TRUE((*echoed)[0].IsInteger());
    EXPECT_EQ((*echoed)[0].AsInteger(), 7);
    EXPECT_EQ((*echoed)[1].AsString(), "x");
    EXPECT_FALSE((*echoed)[2].Truthy());
    EXPECT_EQ(Count(), 2);
}

TEST_F(LuaStateTest, MissingFunctionIsLoggedAndNothingIsCalled) {
    // The names break at different points: a missing field, a missing root table, a value that is
    // not a function, a step into a function and a step into a number.
    for (const char* name : {"Game.Missing", "Nope.OnInitOK", "Game.NotAFunction",
                             "Game.OnInitOK.Deeper", "calls.x"}) {
        log.Clear();
        EXPECT_FALSE(lua.Call(name, 1, 2)) << name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, name)) << name;
    }
    // Game.OnInitOK.Deeper has a real function on its path, so a count of 0 also shows that the
    // lookup did not call it on the way.
    EXPECT_EQ(Count(), 0);
}

TEST_F(LuaStateTest, RaisingFunctionIsLoggedWithTracebackAndHostGoesOn) {
    EXPECT_FALSE(lua.Call("Game.Fail"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
    EXPECT_TRUE(log.Contains("stack traceback"));
    EXPECT_TRUE(log.Contains("Game.Fail"));
    // The error value and its traceback must not stay on the stack, or each failed call would make
    // it grow.
    EXPECT_EQ(lua_gettop(lua.Raw()), 0);
    auto results = lua.Call("Game.OnInitOK", 1, 1);
    ASSERT_TRUE(results);
    EXPECT_EQ((*results)[0].AsInteger(), 2);
}

TEST_F(LuaStateTest, ChunksAndModulesReportTheirStatus) {
    EXPECT_EQ(lua.DoString("x = = 1", "=bad"), CallStatus::SyntaxError);
    // The error object is a table without text, so the log line has to name its type instead of
    // showing a message.
    EXPECT_EQ(lua.DoString("error({})"), CallStatus::RuntimeError);
    EXPECT_TRUE(log.Contains("error object is a table value"));
    EXPECT_EQ(lua.DoFile("/nonexistent/file.lua"), CallStatus::FileError);

    log.Clear();
    // A module that cannot be found counts as a runtime error, not as a FileError, because it is
    // require that raises.
    EXPECT_EQ(lua.RunModule("no_such_module"), CallStatus::RuntimeError);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "module 'no_such_module' not found"));

    // A loader added to package.loaders is what require goes through.
    ASSERT_EQ(lua.DoString(R"(
        table.insert(package.loaders, 2, function(name)
            if name == "bundled" then return function() loaded = "yes" end end
            return "\n\tno bundle entry " .. name
        end)
    )"),
              CallStatus::Ok);
    // The loader returns a function for "bundled", and require runs it. The global it sets proves
    // that the module body was executed and not just found.
    EXPECT_EQ(lua.RunModule("bundled"), CallStatus::Ok);
    lua_getglobal(lua.Raw(), "loaded");
    EXPECT_STREQ(lua_tostring(lua.Raw(), -1), "yes");
    lua_pop(lua.Raw(), 1);

    std::string path = std::string(LUAGAME_BINARY_DIR) + "/luastate_test_file.lua";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before DoFile opens the file.
    std::ofstream(path) << "fromFile = 41 + 1\n";
    EXPECT_EQ(lua.DoFile(path), CallStatus::Ok);
    lua_getglobal(lua.Raw(), "fromFile");
    EXPECT_EQ(lua_tonumber(lua.Raw(), -1), 42);
    lua_pop(lua.Raw(), 1);
}

TEST_F(LuaStateTest, LargeWholeNumbersStayExact) {
    // 9007199254740992 is 2 to the power 53, where doubles stop telling neighbouring whole numbers
    // apart. It must come back exact, and 2.5 must not be taken for an integer.
    auto results = lua.Call("Game.Sub.Echo", int64_t{9007199254740992}, -3, 2.5);
    ASSERT_TRUE(results);
    EXPECT_EQ((*results)[0].AsInteger(), int64_t{9007199254740992});
    EXPECT_EQ((*results)[1].AsInteger(), -3);
    EXPECT_FALSE((*results)[2].IsInteger());
    EXPECT_EQ((*results)[2].AsNumber(), 2.5);
}

TEST_F(LuaStateTest, CloseIsIdempotentAndCallsAfterwardsDoNothing) {
    // Collect needs a running state, so it goes before the first Close.
    lua.Collect();
    lua.Close();
    lua.Close();
    EXPECT_FALSE(lua.IsOpen());
    EXPECT_EQ(lua.Raw(), nullptr);
    EXPECT_FALSE(lua.Call("Game.OnInitOK", 1, 2));
    EXPECT_EQ(lua.DoString("x = 1"), CallStatus::Closed);
    EXPECT_EQ(lua.RunModule("string"), CallStatus::Closed);
    ASSERT_TRUE(lua.Start());  // a closed state can start again
    EXPECT_EQ(lua.DoString("x = 1"), CallStatus::Ok);
}

#ifdef LUAGAME_STACK_GUARD
// Builds that hunt bugs check the stack balance of the host's Lua work.
TEST_F(LuaStateTest, StackGuardReportsAnUnbalancedScope) {
    lua_State* L = lua.Raw();
    {
        // The guard compares the stack when its scope ends: one push and one pop cancel out, so
        // nothing is logged for this name.
        StackGuard balanced(L, "balanced work");
        lua_pushinteger(L, 1);
        lua_pop(L, 1);
    }
    {
        StackGuard leaking(L, "leaking work");
        lua_pushinteger(L, 1);
    }
    // The guard reports the extra integer but leaves it on the stack, so the test removes it by
    // hand.
    lua_pop(L, 1);
    EXPECT_FALSE(log.Contains("after balanced work"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Lua stack unbalanced after leaking work"));
}
#endif

TEST_F(LuaStateTest, PrintWritesOneLogEntryWithTabsBetweenItsArguments) {
    ASSERT_EQ(lua.DoString(R"(
        local shown = setmetatable({}, { __tostring = function() return "shown" end })
        print("text", 1.5, nil, true, shown)
        print()
    )"),
              CallStatus::Ok);
    // Two calls of print give two entries. The one without arguments still logs an empty text, and
    // the nil in the other is printed, not skipped.
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, engine::LogLevel::Info);
    EXPECT_EQ(entries[0].text, "text\t1.5\tnil\ttrue\tshown");
    EXPECT_EQ(entries[1].text, "");
    // A __tostring that gives no text is the script's error, and nothing is printed.
    EXPECT_EQ(lua.DoString("print(setmetatable({}, { __tostring = function() return {} end }))"),
              CallStatus::RuntimeError);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "'tostring' must return a string to 'print'"));
    // Two entries from before plus the error make three, so the failed print added none of its
    // own.
    EXPECT_EQ(log.Entries().size(), 3u);
}

}  // namespace
}  // namespace luahost
