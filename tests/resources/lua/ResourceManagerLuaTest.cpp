// ResourceManager from Lua, reached through the registry as the scripts reach it: script
// callbacks run once, in call order, with the assets in the order asked, and are released;
// bad names and arguments are clear errors; a destroyed manager is a clear Lua error.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "luahost/LuaState.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/registry/ManagerRegistry.h"
#include "luahost/registry/ManagerRegistryLua.h"
#include "resources/lua/ResourceManagerLua.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

namespace fs = std::filesystem;
using luahost::testing::LuaErrorOf;

// Binary mode keeps the PNG and WAV bytes exactly as they are on disk. The stream is not checked,
// so a file that cannot be opened gives an empty string rather than an error.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent folder is made first because an output stream does not create folders, and
// "ui/main.unity3d" needs one. The stream is a temporary that closes at the end of its statement,
// so the file is complete when this returns.
void WriteBundle(const fs::path& path, std::vector<std::pair<std::string, std::string>> assets) {
    engine::AssetBundleWriter writer;
    for (auto& [name, text] : assets) {
        writer.Add(name, text);
    }
    std::vector<uint8_t> bytes = writer.Build().value();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Members are destroyed in reverse order, so the Lua state goes first, while the engine and reader
// behind its bound objects still exist. Keep lua last, and keep scratch ahead of root, which is
// initialised from it.
class ResourceManagerLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        folders.kind = PlatformKind::LinuxDesktop;
        folders.packagedContentFolder = root.string();
        WriteBundle(root / "common.unity3d", {{"Shared", "shared"}});
        const fs::path media = fs::path(LUAGAME_SOURCE_DIR) / "content-src" / "resources";
        WriteBundle(root / "ui/main.unity3d",
                    {{"MainPanel.prefab", "{\"name\": \"MainPanel\"}"},
                     {"Icon.png", FileText(media / "Texture" / "RO_lv0.png")},
                     {"Hit.wav", FileText(media / "1.wav")},
                     {"Skin.mat", "{\"renderQueue\": 2500}"},
                     {"Notes", "notes"}});
        // ui/main.unity3d is listed as depending on common.unity3d, so loading the first brings in
        // the second. The manifest is itself an asset in a bundle called StreamingAssets, the name
        // the script passes to Initialize below.
        engine::BundleManifest manifest;
        manifest.Add({"common.unity3d", {}, {}});
        manifest.Add({"ui/main.unity3d", {"common.unity3d"}, {}});
        WriteBundle(root / "StreamingAssets",
                    {{engine::kBundleManifestAssetName, manifest.ToJson()}});
        // The reader is polled in the Events phase of a frame, so a test must call Frames() before
        // it can expect a load to have finished.
        engine.AddHook(engine::FramePhase::Events, [this] { reader.Poll(); });
        auto& registry = luahost::ManagerRegistry::Of(engine.scene());
        // Kept so that Count() can look into the manager's tables from C++. The pointer dangles
        // once the scene has destroyed the manager.
        manager = &registry.AddManager<ResourceManager>("ResourceManager", reader, folders);
        ASSERT_TRUE(lua.Start());
        luahost::BindGameObjects(lua.Raw(), engine.scene());
        luahost::BindManagerRegistry(lua.Raw(), engine.scene());
        BindResourceManager(lua.Raw());
        // Initialised from the script, as a script would after an update.
        ASSERT_TRUE(Run(R"(
            res = ManagerRegistry.GetManager("ResourceManager")
            inits = 0
            res:Initialize("StreamingAssets", function() inits = inits + 1 end)
        )"));
        Frames();
        // Two is the number of bundles the manifest lists, common.unity3d and ui/main.unity3d; the
        // StreamingAssets bundle that carries it is not counted.
        ASSERT_TRUE(Run("assert(inits == 1, inits); assert(#res.m_AllManifest == 2)"));
    }

    // Runs a fixed number of frames and does not wait for anything, so a load that took more than
    // five would fail the tests that use the default.
    void Frames(int n = 5) {
        for (int i = 0; i < n; ++i) {
            engine.Frame();
        }
    }
    ::testing::AssertionResult Run(std::string_view code) {
        return luahost::testing::RunLua(lua, log, code);
    }
    // Gives -1 when the bundle has no entry at all, which keeps "unloaded" apart from 0, a bundle
    // that is loaded but has no reference counted on it.
    int Count(const std::string& path) {
        auto it = manager->m_LoadedAssetBundles.find(path);
        return it == manager->m_LoadedAssetBundles.end() ? -1 : it->second.m_ReferencedCount;
    }

    engine::CapturedLog log;
    testsupport::TempDir scratch;
    fs::path root = scratch.Path();
    PlatformFolders folders;
    engine::Engine engine;
    engine::ContentReader reader;
    ResourceManager* manager = nullptr;
    luahost::LuaState lua;
};

TEST_F(ResourceManagerLuaTest, CallbacksRunOnceInCallOrderWithTheAssetsAskedForAndAreReleased) {
    // Three spellings, "main", "ui/main.unity3d" and "MAIN", must reach the same bundle, and
    // "Missing" must leave nil in the second slot without stopping the callback. The weak-keyed
    // table holds the recorded functions without keeping them alive, so it empties once nothing
    // else refers to them. The templates table is keyed by object, so the same prefab handed out
    // three times makes one entry.
    ASSERT_TRUE(Run(R"(
        calls = {}
        local released = setmetatable({}, {__mode = "k"})
        watch = released
        local function record(tag)
            local f = function(assets)
                local first, second = assets[1], assets[2]
                calls[#calls + 1] = table.concat({tag, first.name, tostring(first.activeSelf),
                                                  tostring(second)}, "|")
                templates[first] = true
            end
            released[f] = true
            return f
        end
        templates = {}
        res:LoadPrefab("main", {"MainPanel", "Missing"}, record("a"))
        res:LoadPrefab("ui/main.unity3d", {"MainPanel", "Missing"}, record("b"))
        res:LoadPrefab("MAIN", {"MainPanel", "Missing"}, record("c"))
        res:LoadPrefab("main", "MainPanel", function(assets) calls[#calls + 1] = "one|" .. assets[1].name end)
        res:LoadMaterial("main", {"Skin"}, function(a) calls[#calls + 1] = "m|" .. a[1].type end)
        res:LoadTexture("main", {"Icon"}, function(a)
            calls[#calls + 1] = "t|" .. a[1].type .. "|" .. a[1].width .. "x" .. a[1].height
        end)
        res:LoadWav("main", {"Hit"}, function(a)
            calls[#calls + 1] = "w|" .. a[1].type .. "|" .. tostring(a[1].length > 0.1)
        end)
        res:LoadTexture("main", {"Hit", "Notes"}, function(a)
            calls[#calls + 1] = "wrong|" .. tostring(a[1]) .. "|" .. tostring(a[2])
        end)
        assert(#calls == 0, "never inside the call")
    )"));
    Frames();
    Frames();  // nothing is called a second time
    // The results are compared by index, which checks the call order as well as the content. The
    // collection comes last: if the host kept a reference to a callback made by record, that
    // function would survive and watch would not be empty.
    ASSERT_TRUE(Run(R"(
        local expected = {
            "a|MainPanel|false|nil", "b|MainPanel|false|nil", "c|MainPanel|false|nil",
            "one|MainPanel", "m|Material", "t|Texture|64x64", "w|AudioClip|true", "wrong|nil|nil"}
        assert(#calls == #expected, table.concat(calls, ", "))
        for i, line in ipairs(expected) do assert(calls[i] == line, calls[i]) end
        local n = 0
        for _ in pairs(templates) do n = n + 1 end
        assert(n == 1, "one template object for every load")
        templates = nil
        collectgarbage("collect")
        collectgarbage("collect")
        assert(next(watch) == nil, "the host still holds a callback")
    )"));
    // An asset of the wrong kind does not suppress the callback: its slot is nil and an error
    // names the asset and its real kind.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Hit.wav is a sound clip, not a texture"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Notes is text, not a texture"));
    // Eight load calls were made above and each added one reference, including the one that
    // yielded nothing but nil. The dependency is loaded too, but its own count stays at 0.
    EXPECT_EQ(Count("ui/main.unity3d"), 8);
    EXPECT_EQ(Count("common.unity3d"), 0);
    // Even with the bundle already in memory the callback must wait for a later frame, so scripts
    // see the same order of events on a first load and a repeated one.
    ASSERT_TRUE(Run(R"(
        loadedLater = false
        res:LoadPrefab("main", {"Icon"}, function() loadedLater = true end)
        assert(not loadedLater, "a loaded bundle answers later too")
    )"));
    Frames();
    ASSERT_TRUE(Run("assert(loadedLater)"));
    // Takes back the reference added by the Icon load just above: 8 + 1 - 1 = 8. The seven calls
    // that follow leave 1.
    ASSERT_TRUE(Run("res:UnloadAssetBundle('main')"));

    // Unloading from the script lowers the count; the last reference unloads both.
    ASSERT_TRUE(Run("for i = 1, 7 do res:UnloadAssetBundle('main') end"));
    EXPECT_EQ(Count("ui/main.unity3d"), 1);
    // Drops the last reference, 1 to 0, which removes the entry, so Count() gives -1. The common
    // bundle, loaded as a dependency, goes with it.
    ASSERT_TRUE(Run("res:UnloadAssetBundle('ui/main', true)"));
    EXPECT_EQ(Count("ui/main.unity3d"), -1);
    EXPECT_EQ(Count("common.unity3d"), -1);
    EXPECT_TRUE(log.Contains("ui/main.unity3d has been unloaded successfully"));
}

TEST_F(ResourceManagerLuaTest, ARaisingCallbackIsLoggedAndTheNextStillRuns) {
    // Both loads target the same bundle, so the error raised in the first callback happens right
    // before the second is due. The raising one keeps its reference, hence the count of 2 below.
    ASSERT_TRUE(Run(R"(
        after = 0
        res:LoadPrefab("main", "Icon", function() error("callback broke") end)
        res:LoadPrefab("main", "Icon", function() after = after + 1 end)
    )"));
    Frames();
    ASSERT_TRUE(Run("assert(after == 1, after)"));
    EXPECT_TRUE(log.Contains("callback broke"));
    EXPECT_EQ(Count("ui/main.unity3d"), 2);
}

TEST_F(ResourceManagerLuaTest, BadNamesAndArgumentsAreClearErrors) {
    // A short name is matched whatever its case and resolves to the full path, "Main" to
    // "ui/main.unity3d"; an unknown one gives nil. Loading from an unknown bundle raises no Lua
    // error, but its callback is never run.
    ASSERT_TRUE(Run(R"(
        called = false
        assert(res:GetRealAssetPath("nope") == nil)
        assert(res:GetRealAssetPath("Main") == "ui/main.unity3d")
        res:LoadPrefab("nope", "X", function() called = true end)
    )"));
    Frames();
    ASSERT_TRUE(Run("assert(not called)"));
    EXPECT_TRUE(log.Contains("GetRealAssetPath Error:>>nope"));

    struct Case {
        const char* code;
        const char* error;
    };
    // LoadMaterial needs a table of names, though LoadPrefab also takes a single string, as the
    // tests above use. The last case calls with a dot instead of a colon, so the string 'main'
    // lands where the manager should be.
    for (const Case& c : {
             Case{"res:LoadMaterial('main', 'Icon', print)", "table expected"},
             Case{"res:LoadTexture('main', {'Icon', {}}, print)", "at index 2"},
             Case{"res:LoadPrefab('main', {'Icon'}, 'not a function')", "function"},
             Case{"res:UnloadAssetBundle({})", "string expected"},
             Case{"res.GetRealAssetPath('main')", "ResourceManager expected"},
         }) {
        EXPECT_NE(LuaErrorOf(lua, c.code).find(c.error), std::string::npos)
            << c.code << ": " << LuaErrorOf(lua, c.code);
    }
}

TEST_F(ResourceManagerLuaTest, ADestroyedManagerIsAClearLuaError) {
    ASSERT_TRUE(Run("res:LoadPrefab('main', 'Icon', function() never = true end)"));
    // The load is still pending here, since no frame has run since it was asked for. The frames
    // that follow give it the chance to finish, and its callback must still not run.
    engine.scene().DestroyImmediate(*manager);
    Frames();
    // The Lua variable res outlives the C++ object, so using it has to raise an error that names
    // the type and the game object instead of reaching freed memory.
    EXPECT_NE(LuaErrorOf(lua, "res:GetRealAssetPath('main')")
                  .find("Attempt to use destroyed ResourceManager 'GameManager'"),
              std::string::npos);
    ASSERT_TRUE(Run(R"(
        assert(never == nil, "a destroyed manager's callbacks never run")
        assert(ManagerRegistry.GetManager("ResourceManager") == nil)
    )"));
}

}  // namespace
}  // namespace luagame
