/*
 * Exercises Lua functions held from C++: calling them, getting errors from them, moving and
 * releasing them, and outliving the state they came from. The fixture starts a state with two
 * global functions and a hits counter, takes a function off the Lua stack as a LuaFunction, and
 * reads the counter back to see whether Lua code really ran. Several tests also check the stack
 * top and the number of live references, so a value left on the stack or a reference kept too long
 * shows up as a failure. The last test does the same for a table held in a LuaValue.
 */
#include "luahost/LuaFunction.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"
#include "luahost/binding/ClassBinder.h"

namespace luahost {
namespace {

class LuaFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
        ASSERT_EQ(lua.DoString(R"(
            hits = 0
            function add(a, b) hits = hits + 1; return a + b, "second" end
            function fail() hits = hits + 1; error("callback failed") end
        )"),
                  CallStatus::Ok);
    }
    // FromStack leaves the value where it is, so the pop here restores the stack. The checks that
    // lua_gettop is 0 depend on it.
    LuaFunction Global(const char* name) {
        lua_getglobal(lua.Raw(), name);
        LuaFunction f = LuaFunction::FromStack(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        return f;
    }
    int Hits() {
        lua_getglobal(lua.Raw(), "hits");
        int n = static_cast<int>(lua_tointeger(lua.Raw(), -1));
        lua_pop(lua.Raw(), 1);
        return n;
    }
    // Declared before lua and so destroyed after it, which keeps the capture in place while the
    // state closes.
    engine::CapturedLog log;
    LuaState lua;
};

TEST_F(LuaFunctionTest, CallsWithArgumentsAndResults) {
    LuaFunction add = Global("add");
    ASSERT_TRUE(add.IsSet());
    auto results = add.Call(2, 40);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ((*results)[0].AsInteger(), 42);
    EXPECT_EQ((*results)[1].AsString(), "second");
    // CallAs converts the first result alone: 1 + 2 gives 3 and "second" is dropped.
    EXPECT_EQ(add.CallAs<int>(1, 2), 3);
    EXPECT_EQ(add.CallAs<std::string>(1, 2), std::nullopt);  // first result is no string
    EXPECT_EQ(lua_gettop(lua.Raw()), 0);
}

TEST_F(LuaFunctionTest, ErrorInCallbackIsLoggedAndCallerGoesOn) {
    LuaFunction fail = Global("fail");
    EXPECT_FALSE(fail.Call());
    EXPECT_FALSE(fail.CallAs<int>());
    EXPECT_EQ(log.Count("callback failed"), 2u);
    EXPECT_TRUE(log.Contains("stack traceback"));
    // Both calls entered the function before it raised, so the counter is 2 although neither gave
    // a result.
    EXPECT_EQ(Hits(), 2);
    EXPECT_EQ(lua_gettop(lua.Raw()), 0);
    EXPECT_TRUE(fail.IsSet());  // an error does not release it
}

// A callback run from inside a bound call (a C frame on the main stack) still reports its
// error with the traceback.
TEST_F(LuaFunctionTest, CallbackRunFromInsideABoundCallKeepsItsTraceback) {
    BindFunction(lua.Raw(), "callNow", [](LuaFunction f, int n) {
        auto results = f.Call(n);
        return results && !results->empty() ? (*results)[0].AsInteger() : -1;
    });
    // The first callback turns 21 into 42. The second one raises, so f.Call gives no results, the
    // binding answers -1, and the outer script runs on to Ok.
    ASSERT_EQ(lua.DoString(R"(
        assert(callNow(function(n) return n * 2 end, 21) == 42)
        local function deep() error("raised in the nested callback") end
        assert(callNow(function() deep() end, 0) == -1)
    )"),
              CallStatus::Ok);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "raised in the nested callback"));
    // The frame of 'deep' is gone once the error has unwound, so the traceback has to be taken at
    // the moment of the raise.
    EXPECT_TRUE(log.Contains("in function 'deep'"));
    EXPECT_EQ(lua_gettop(lua.Raw()), 0);
}

TEST_F(LuaFunctionTest, SetOnlyWhilePresentAndNotReleased) {
    EXPECT_FALSE(LuaFunction().IsSet());
    lua_pushnumber(lua.Raw(), 3);
    EXPECT_FALSE(LuaFunction::FromStack(lua.Raw(), -1).IsSet());  // not a function
    lua_pop(lua.Raw(), 1);

    LuaFunction add = Global("add");
    EXPECT_EQ(lua.LiveRefCount(), 1);
    // A move hands over the single reference: the count stays 1 and the source reads as not set.
    LuaFunction moved = std::move(add);
    EXPECT_FALSE(add.IsSet());
    EXPECT_TRUE(moved.IsSet());
    EXPECT_EQ(lua.LiveRefCount(), 1);

    moved.Release();
    EXPECT_FALSE(moved.IsSet());
    EXPECT_FALSE(moved.Call(1, 2));
    // A second Release must change nothing; the count has to end at 0, not below.
    moved.Release();
    EXPECT_EQ(lua.LiveRefCount(), 0);
    // The call on the released function must not reach Lua, so the counter has never moved.
    EXPECT_EQ(Hits(), 0);

    {
        LuaFunction scoped = Global("add");
        LuaFunction replaced = Global("fail");
        // Two references are live before this line. The assignment drops the one to fail and takes
        // over the one to add, leaving 1, and the end of the block drops that too.
        replaced = std::move(scoped);  // the old one is released
        EXPECT_EQ(lua.LiveRefCount(), 1);
    }
    EXPECT_EQ(lua.LiveRefCount(), 0);
}

TEST_F(LuaFunctionTest, SurvivesTheStateClosing) {
    LuaFunction add = Global("add");
    LuaFunction other = Global("add");
    lua.Close();
    // Both add and other are still held when the state closes, hence the 2.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "2 references"));
    EXPECT_FALSE(add.IsSet());
    EXPECT_FALSE(add.Call(1, 2));
    EXPECT_FALSE(add.CallAs<int>(1, 2));
    add.Release();
    // A new state does not bring an old reference back.
    ASSERT_TRUE(lua.Start());
    // Unlike add, other was not released before the restart, so a reference must be tied to the
    // state it came from and not merely to some state being open.
    EXPECT_FALSE(other.IsSet());
    EXPECT_FALSE(other.Call(1, 2));
}

TEST_F(LuaFunctionTest, TablesHeldAsValuesAreReferences) {
    ASSERT_EQ(lua.DoString("shared = { n = 1 }"), CallStatus::Ok);
    lua_getglobal(lua.Raw(), "shared");
    LuaValue table = LuaValue::FromStack(lua.Raw(), -1);
    lua_pop(lua.Raw(), 1);
    EXPECT_EQ(table.GetType(), LuaValue::Type::Table);
    ASSERT_EQ(lua.DoString("function same(t) return t == shared end"), CallStatus::Ok);
    auto results = lua.Call("same", table);
    ASSERT_TRUE(results);
    // Lua compares plain tables by identity, so true means the very same table was passed back and
    // not a copy of its contents.
    EXPECT_TRUE((*results)[0].AsBool());
    LuaValue copy = table;
    EXPECT_EQ(lua.LiveRefCount(), 1);  // copies share one registry slot
    lua.Close();
    EXPECT_EQ(copy.GetType(), LuaValue::Type::Nil);
}

}  // namespace
}  // namespace luahost
