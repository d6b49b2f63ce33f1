/*
 * Drives a Lua host component on a game object in a real engine scene: starting it, running
 * modules from loaders and loose files, reporting script errors, calling Lua from C++ and closing
 * the state. Tests that need scripts write them to a temporary folder and add it as a search
 * folder. The state has to be opened, by StartHost or OpenState, before any script runs. Outcomes
 * are read from returned statuses, Lua globals, asserts inside Lua and the captured engine log.
 */
#include "luahost/managers/LuaManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/loop/Engine.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"

namespace luahost {
namespace {

class LuaManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetStderrEnabled(false); }
    // Parent folders are made first, so a nested name such as "Logic/Game.lua" works. The
    // temporary stream closes at the end of its statement, so the text is on disk before Lua looks
    // for it.
    void Write(const std::string& relative, const std::string& text) {
        auto path = dir.Path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Reads through the raw stack and pops what it pushed, leaving the stack balanced. A missing
    // or non-numeric global reads as 0.
    double Global(const char* name) {
        lua_getglobal(lua.state().Raw(), name);
        double n = lua_tonumber(lua.state().Raw(), -1);
        lua_pop(lua.state().Raw(), 1);
        return n;
    }

    engine::CapturedLog log;
    testsupport::TempDir dir;
    engine::Engine engine;
    // Must stay declared after the engine that owns the component. Members are destroyed in
    // reverse order, so the engine goes while the script folder and the log capture still exist.
    LuaManager& lua = engine.scene().CreateGameObject("GameManager").AddComponent<LuaManager>();
};

TEST_F(LuaManagerTest, StartRunsBindersInOrderThenMainLuaThenMain) {
    // The chunk and its Main each append to a global that only the binders create, so running the
    // file before them would fail on a nil concatenation.
    Write("Main.lua",
          "order = order .. ',main chunk'\nfunction Main() order = order .. ',Main()' end");
    lua.AddSearchFolder(dir.Path().string());
    lua.AddBinder([](lua_State* L) {
        lua_pushstring(L, "first");
        lua_setglobal(L, "order");
    });
    lua.AddBinder([](lua_State* L) {
        lua_getglobal(L, "order");
        lua_pushstring(L, ",second");
        // Replaces the two strings on top of the stack with the joined one, which lua_setglobal
        // then pops.
        lua_concat(L, 2);
        lua_setglobal(L, "order");
    });
    ASSERT_EQ(lua.StartHost(), CallStatus::Ok);
    lua_getglobal(lua.state().Raw(), "order");
    EXPECT_STREQ(lua_tostring(lua.state().Raw(), -1), "first,second,main chunk,Main()");
    lua_pop(lua.state().Raw(), 1);
    EXPECT_EQ(lua.StartHost(), CallStatus::Ok) << "a second start leaves the running host alone";
    EXPECT_EQ(log.Count("Main"), 0u) << testing::LogText(log);
}

TEST_F(LuaManagerTest, HostLoadersComeBeforeLooseFilesAndDoFileRunsEachTime) {
    // The file and the loader below set the same global to different values, which shows whose
    // version ran.
    Write("Logic/Game.lua", "source = 'file'");
    Write("Counter.lua", "count = (count or 0) + 1\nreturn count");
    lua.AddSearchFolder(dir.Path().string());
    lua.AddLoader([](const std::string& module) -> std::optional<LuaManager::Chunk> {
        if (module == "Logic/Game") {
            return LuaManager::Chunk{"source = 'bundle'", "@Logic/Game.lua"};
        }
        // An empty result passes the module on to the next source, in the end the search folders.
        return std::nullopt;
    });
    ASSERT_TRUE(lua.OpenState());
    EXPECT_EQ(lua.DoFile("Logic/Game"), CallStatus::Ok);
    EXPECT_TRUE(testing::RunLua(lua.state(), log, "assert(source == 'bundle')"));
    EXPECT_EQ(lua.DoFile("Counter"), CallStatus::Ok);
    // The name works with or without its extension, and both calls run the file: count goes from
    // nil to 1, then 2.
    EXPECT_EQ(lua.DoFile("Counter.lua"), CallStatus::Ok);
    EXPECT_EQ(Global("count"), 2);
    // The first require runs the file a third time, so the DoFile runs left nothing in its cache;
    // the second require returns the cached 3.
    EXPECT_TRUE(testing::RunLua(lua.state(), log, R"(
        assert(require("Counter") == 3 and require("Counter") == 3, "require caches")
    )"));
    // A loader added to the running host goes after the earlier ones, before the files.
    lua.AddLoader([](const std::string& module) -> std::optional<LuaManager::Chunk> {
        if (module == "Late") {
            return LuaManager::Chunk{"late = true", "=late"};
        }
        return std::nullopt;
    });
    EXPECT_EQ(lua.DoFile("Late"), CallStatus::Ok);
    EXPECT_TRUE(testing::RunLua(lua.state(), log, "assert(late)"));
}

TEST_F(LuaManagerTest, ScriptErrorsAreLoggedWithTracebackAndTheHostGoesOn) {
    Write("Main.lua", "function Main() local t = nil; return t.field end");
    Write("Broken.lua", "this is not lua");
    lua.AddSearchFolder(dir.Path().string());
    lua.AddLoader([](const std::string& module) -> std::optional<LuaManager::Chunk> {
        if (module == "Throws") {
            throw std::runtime_error("bundle unreadable");
        }
        return std::nullopt;
    });
    // Main.lua itself loads; the failure comes from calling Main, which indexes a nil local.
    ASSERT_EQ(lua.StartHost(), CallStatus::RuntimeError);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "attempt to index local 't'"));
    EXPECT_NE(lua.LastError().find("attempt to index local 't'"), std::string::npos);
    EXPECT_NE(lua.LastError().find("stack traceback"), std::string::npos);
    EXPECT_TRUE(log.Contains("stack traceback"));
    // A syntax error, a throwing loader and a missing module all come back as RuntimeError, so
    // only the logged text tells them apart.
    EXPECT_EQ(lua.DoFile("Broken"), CallStatus::RuntimeError);
    EXPECT_TRUE(log.Contains("error loading module 'Broken'"));
    EXPECT_EQ(lua.DoFile("Throws"), CallStatus::RuntimeError);
    EXPECT_TRUE(log.Contains("bundle unreadable"));
    EXPECT_EQ(lua.DoFile("Missing"), CallStatus::RuntimeError);
    EXPECT_TRUE(log.Contains("module 'Missing' not found"));
    EXPECT_TRUE(log.Contains("no file 'Missing.lua' in the script folders"));
    EXPECT_TRUE(lua.IsRunning());
    EXPECT_TRUE(testing::RunLua(lua.state(), log, "assert(1 + 1 == 2)"));
}

TEST_F(LuaManagerTest, CallFunctionGivesResultsAndSkipsAMissingFunction) {
    ASSERT_TRUE(lua.OpenState());
    ASSERT_TRUE(testing::RunLua(lua.state(), log, R"(
        calls = 0
        Game = {}
        function Game.Sum(a, b) calls = calls + 1; return a + b, "done" end
    )"));
    // The dotted name is followed from the global table Game to its field, and both return values
    // arrive in order.
    auto results = lua.CallFunction("Game.Sum", {2, 3});
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ((*results)[0], LuaValue(5));
    EXPECT_EQ((*results)[1], LuaValue("done"));
    EXPECT_FALSE(lua.CallFunction("Game.Missing"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Game.Missing not found"));
    EXPECT_EQ(Global("calls"), 1);
}

TEST_F(LuaManagerTest, GcCollectsAndCloseEndsTheState) {
    ASSERT_TRUE(lua.OpenState());
    // Only the weak table refers to the inner one, so a full collection must clear the entry.
    ASSERT_TRUE(testing::RunLua(lua.state(), log, R"(
        weak = setmetatable({}, {__mode = "v"})
        weak[1] = {}
    )"));
    lua.LuaGC();
    EXPECT_TRUE(testing::RunLua(lua.state(), log, "assert(weak[1] == nil)"));
    lua.Close();
    EXPECT_FALSE(lua.IsRunning());
    EXPECT_FALSE(lua.CallFunction("print"));
    EXPECT_EQ(lua.DoFile("Main"), CallStatus::Closed);
    // Destroying the object closes a running host too.
    ASSERT_TRUE(lua.OpenState());
    lua_newtable(lua.state().Raw());
    LuaRef table = LuaRef::FromStack(lua.state().Raw(), -1);
    lua_pop(lua.state().Raw(), 1);
    ASSERT_TRUE(table.Valid());
    // The reference outlives the Lua state and must then report itself invalid. The fixture's lua
    // refers to a destroyed component from here on and must not be used again.
    engine.scene().DestroyImmediate(lua.gameObject());
    EXPECT_FALSE(table.Valid());
}

}  // namespace
}  // namespace luahost
