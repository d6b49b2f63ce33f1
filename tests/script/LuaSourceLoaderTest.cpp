// Script bundles opened from a data path and found by module name through require.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle/AssetBundleWriter.h"
#include "engine/log/Log.h"
#include "luahost/managers/LuaManager.h"
#include "script/LuaSourceLoader.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

namespace fs = std::filesystem;

// Every script in the bundles appends its own word to the global Seen, apart from the one that
// does not compile and the one that just returns a value, so the text left in Seen tells which
// entry ran.
class LuaSourceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bundle("lua/lua.unity3d", {{"Main.lua.bytes", "Seen = (Seen or '') .. 'main;'"},
                                   {"/Odd.lua.bytes", "Seen = (Seen or '') .. 'odd;'"}});
        // Game and game differ in case alone, which shows that entry names are matched exactly.
        Bundle("lua/lua_logic.unity3d", {{"Game.lua.bytes", "Seen = (Seen or '') .. 'game;'"},
                                         {"game.lua.bytes", "Seen = (Seen or '') .. 'lower;'"},
                                         {"Broken.lua.bytes", "this is not lua"}});
        Bundle("lua/lua_a_b.unity3d", {{"c.lua.bytes", "return 'abc'"}});
    }
    // Writes one bundle below the data folder, making the folders in between because an output
    // stream does not create them.
    void Bundle(const std::string& path, std::vector<std::pair<std::string, std::string>> entries) {
        engine::AssetBundleWriter writer;
        for (auto& [name, text] : entries) {
            writer.Add(name, text);
        }
        auto bytes = writer.Build().value();
        fs::create_directories((data / path).parent_path());
        std::ofstream(data / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    testsupport::TempDir scratch;
    fs::path data = scratch.Path();
};

TEST_F(LuaSourceLoaderTest, ModulesMapToBundleEntries) {
    auto loader = std::make_shared<LuaSourceLoader>();
    loader->OpenBundles(data);
    // lua_a_b is not one of the fixed bundles, so it is never opened.
    EXPECT_EQ(loader->BundleNames(), (std::vector<std::string>{"lua", "lua_logic"}));
    struct Case {
        const char* module;
        const char* seen;  // what running it appends, or null when not found
    };
    // The folder part picks the bundle in any case, while the file part keeps its case:
    // "LOGIC/Game" goes to lua_logic and runs Game.lua.bytes, but "logic/game" runs
    // game.lua.bytes. A trailing ".lua" in the name changes nothing, and "/Odd" finds the entry
    // stored with its leading slash.
    for (Case c :
         {Case{"Main.lua", "main;"}, Case{"Main", "main;"}, Case{"Logic/Game", "game;"},
          Case{"logic/game", "lower;"}, Case{"LOGIC/Game", "game;"}, Case{"/Odd", "odd;"},
          Case{"Logic/Missing", nullptr}, Case{"Nowhere/Game", nullptr}, Case{"a/b/c", nullptr}}) {
        // A new Lua state for each case means Seen starts as nil and no module is already loaded;
        // the opened bundles are shared through the loader. Loaders are added and sealed before
        // the state is opened.
        luahost::LuaManager lua;
        LuaSourceLoader::AddTo(lua, loader);
        lua.SealLoaders();
        ASSERT_TRUE(lua.OpenState());
        engine::CapturedLog log;
        const luahost::CallStatus status = lua.DoFile(c.module);
        lua_State* L = lua.state().Raw();
        lua_getglobal(L, "Seen");
        // lua_tostring gives null for nil, which must not reach std::string, hence the test first.
        // The text is copied before the pop because Lua keeps it valid only while the value is on
        // the stack.
        const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        if (c.seen) {
            EXPECT_EQ(status, luahost::CallStatus::Ok) << c.module;
            EXPECT_EQ(text, c.seen) << c.module;
        } else {
            EXPECT_NE(status, luahost::CallStatus::Ok) << c.module;
            EXPECT_TRUE(log.Contains("in script bundle")) << c.module;
            // "no file" is what Lua's standard searchers report, so its absence shows that the
            // disk was not searched.
            EXPECT_FALSE(log.Contains("no file")) << c.module;
        }
    }
}

TEST_F(LuaSourceLoaderTest, BrokenScriptsAndBundlesAreErrorsNotCrashes) {
    // The lua folder already exists because SetUp wrote bundles into it. This file is skipped with
    // an error, and the good bundles beside it still open.
    std::ofstream(data / "lua" / "lua_view.unity3d", std::ios::binary) << "not a zip";
    auto loader = std::make_shared<LuaSourceLoader>();
    engine::CapturedLog log;
    loader->OpenBundles(data);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "script bundle skipped"));
    luahost::LuaManager lua;
    LuaSourceLoader::AddTo(lua, loader);
    ASSERT_TRUE(lua.OpenState());
    EXPECT_NE(lua.DoFile("Logic/Broken"), luahost::CallStatus::Ok);
    EXPECT_NE(lua.DoFile("View/Anything"), luahost::CallStatus::Ok);
    EXPECT_EQ(lua.DoFile("Main"), luahost::CallStatus::Ok);  // the state goes on
}

}  // namespace
}  // namespace luagame
