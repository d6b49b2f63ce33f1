// Bundle loads with dependencies, queueing, reference counts and unloading, against
// bundles written to a temporary folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "resources/ResourceManager.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

namespace fs = std::filesystem;

// An output stream does not create folders, so they are made first: "ui/main.unity3d" needs "ui".
// The temporary stream closes at the end of its statement, so the whole file is on disk before a
// load can read it. An existing file is replaced.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.kind = PlatformKind::LinuxDesktop;
        folders.packagedContentFolder = root.string();
        // ui/main depends on common, which depends on base.
        Bundle("base.unity3d", {{"Base", "base"}});
        Bundle("common.unity3d", {{"Shared", "shared"}});
        Bundle("ui/main.unity3d",
               {{"MainPanel.prefab", "{\"name\": \"MainPanel\"}"}, {"Other", "other"}});
        Bundle("ui/solo.unity3d", {{"Solo", "solo"}});
        engine::BundleManifest manifest;
        manifest.Add({"base.unity3d", {}, {}});
        manifest.Add({"common.unity3d", {"base.unity3d"}, {}});
        manifest.Add({"ui/main.unity3d", {"common.unity3d"}, {}});
        manifest.Add({"ui/solo.unity3d", {}, {}});
        // Listed, but no file is written for it. It serves as a second match for the name "main"
        // and as a bundle that is missing from the disk.
        manifest.Add({"other/main.unity3d", {}, {}});
        engine::AssetBundleWriter writer;
        // The manifest is itself an asset in a bundle, stored under the name that the tests pass
        // to Initialize.
        writer.Add(engine::kBundleManifestAssetName, manifest.ToJson());
        WriteBytes(root / "StreamingAssets", writer.Build().value());
        // The reader is polled from the frame loop, so a test has to run frames before it looks
        // for the result of a load.
        engine.AddHook(engine::FramePhase::Events, [this] { reader.Poll(); });
        // The scene owns the component; the fixture keeps a plain pointer that is valid as long as
        // the engine's scene holds it.
        manager = &engine.scene()
                       .CreateGameObject("GameManager")
                       .AddComponent<ResourceManager>(reader, folders);
    }

    // Can be called again after SetUp to replace a bundle on disk, as the test of damaged bundles
    // does.
    void Bundle(const std::string& path, std::vector<std::pair<std::string, std::string>> assets) {
        engine::AssetBundleWriter writer;
        for (auto& [name, text] : assets) {
            writer.Add(name, text);
        }
        WriteBytes(root / path, writer.Build().value());
    }
    // Five frames are enough for the longest chain here, ui/main with common and base, to load and
    // call back.
    void Frames(int n = 5) {
        for (int i = 0; i < n; ++i) {
            engine.Frame();
        }
    }
    // Most tests call this first, since short names such as "main" are looked up in the manifest.
    // The callback writes to a local variable, so it has to run within these frames.
    void Init() {
        bool ok = false;
        manager->Initialize("StreamingAssets", [&] { ok = true; });
        Frames();
        ASSERT_TRUE(ok);
    }
    // -1 means that the bundle has no entry. That differs from 0, an entry without a counted
    // reference, which is what a dependency has after its first load.
    int Count(const std::string& path) {
        auto it = manager->m_LoadedAssetBundles.find(path);
        return it == manager->m_LoadedAssetBundles.end() ? -1 : it->second.m_ReferencedCount;
    }

    testsupport::TempDir scratch;
    // Initialised from scratch, so it must stay declared after it.
    fs::path root = scratch.Path();
    PlatformFolders folders;
    engine::Engine engine;
    engine::ContentReader reader;
    ResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, ThreeCallsInOneFrameLoadOnceAndAnswerInOrder) {
    Init();
    const int before = manager->bundleLoads();
    std::vector<std::string> calls;
    std::set<const LoadedAsset*> templates;
    for (const char* tag : {"a", "b", "c"}) {
        // "main" resolves to ui/main.unity3d. A name that the bundle lacks gives a null in its own
        // place, so the results line up with the names asked for.
        manager->LoadPrefab("main", std::vector<std::string>{"MainPanel", "Missing"},
                            [&, tag](const ResourceManager::Assets& assets) {
                                // A failed ASSERT returns from the lambda before its tag is
                                // recorded, so the check of the order fails as well.
                                ASSERT_EQ(assets.size(), 2u);
                                ASSERT_NE(assets[0], nullptr);
                                ASSERT_NE(assets[0]->Template(), nullptr);
                                EXPECT_EQ(assets[0]->Template()->name(), "MainPanel");
                                templates.insert(assets[0].get());
                                EXPECT_EQ(assets[1], nullptr);
                                calls.push_back(tag);
                            });
    }
    EXPECT_TRUE(calls.empty());  // never inside the call
    Frames();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(templates.size(), 1u) << "one template object, however often it is loaded";
    // The bundle is read once, but each of the three calls adds its own reference.
    EXPECT_EQ(Count("ui/main.unity3d"), 3);
    // main, common and base: three bundle reads.
    EXPECT_EQ(manager->bundleLoads() - before, 3);
    EXPECT_TRUE(manager->m_LoadRequests.empty());

    // Already loaded: served without a load, in a new task, one more reference, and never
    // inside the call, whichever load asks.
    int served = 0;
    const auto serve = [&](const ResourceManager::Assets&) { ++served; };
    const std::vector<std::string> other = {"Other"};
    const struct {
        const char* load;
        std::function<void()> call;
    } loads[] = {
        {"LoadPrefab(name)", [&] { manager->LoadPrefab("ui/main.unity3d", "Other", serve); }},
        {"LoadPrefab(names)", [&] { manager->LoadPrefab("main", other, serve); }},
        {"LoadPrefabLua", [&] { manager->LoadPrefabLua("main", other, serve); }},
        {"LoadMaterial", [&] { manager->LoadMaterial("main", other, serve); }},
        {"LoadTexture", [&] { manager->LoadTexture("main", other, serve); }},
        {"LoadWav", [&] { manager->LoadWav("main", other, serve); }},
        {"Initialize", [&] { manager->Initialize("StreamingAssets", [&] { ++served; }); }},
    };
    // Starts from the three loads above. Each of the six asset loads adds one, up to 9, while
    // Initialize leaves this bundle's count alone.
    int count = 3;
    for (const auto& load : loads) {
        SCOPED_TRACE(load.load);
        served = 0;
        load.call();
        EXPECT_EQ(served, 0) << "not yet called when the call returns";
        // A single frame is enough here, as no bundle has to be read.
        Frames(1);
        EXPECT_EQ(served, 1);
        if (std::string(load.load) != "Initialize") {
            EXPECT_EQ(Count("ui/main.unity3d"), ++count);
        }
    }
    // Unchanged after all seven calls, so the second Initialize did not read the manifest bundle
    // again either.
    EXPECT_EQ(manager->bundleLoads() - before, 3);
}

TEST_F(ResourceManagerTest, DependencyCountsAndUnloading) {
    Init();
    manager->LoadPrefab("common", "Shared", [](const ResourceManager::Assets&) {});
    Frames();
    EXPECT_EQ(Count("common.unity3d"), 1);
    // Loaded only because common needs it: a dependency's first load creates its entry at 0.
    EXPECT_EQ(Count("base.unity3d"), 0);
    manager->LoadPrefab("main", "MainPanel", [](const ResourceManager::Assets&) {});
    Frames();
    // common was loaded already: +1 though no asset of it was asked for.
    EXPECT_EQ(Count("common.unity3d"), 2);
    // Up from 0, though the manifest names base only under common: loading main also counts the
    // dependencies of its dependencies.
    EXPECT_EQ(Count("base.unity3d"), 1);
    EXPECT_EQ(Count("ui/main.unity3d"), 1);

    engine::CapturedLog log;
    manager->UnloadAssetBundle("main");
    EXPECT_EQ(Count("ui/main.unity3d"), -1);
    // The manifest bundle stays loaded too. base is released first (its listed order) and goes at
    // 0; common then no longer counts as loaded, so its release does nothing and its entry stays.
    EXPECT_EQ(Count("base.unity3d"), -1);
    EXPECT_EQ(Count("common.unity3d"), 2);
    EXPECT_EQ(manager->GetLoadedAssetBundle("common.unity3d"), nullptr);
    // The four are the manifest bundle, base, common and main. The later figure of 2 is the
    // manifest bundle and common's remaining entry.
    EXPECT_TRUE(log.Contains("4 assetbundle(s) in memory before unloading ui/main.unity3d"));
    EXPECT_TRUE(log.Contains("ui/main.unity3d has been unloaded successfully"));
    EXPECT_TRUE(log.Contains("2 assetbundle(s) in memory after unloading ui/main.unity3d"));
}

TEST_F(ResourceManagerTest, UnloadWhileQueuedLowersTheCountButKeepsTheBundle) {
    Init();
    manager->LoadPrefab("solo", "Solo", [](const ResourceManager::Assets&) {});
    Frames();
    ASSERT_EQ(Count("ui/solo.unity3d"), 1);
    manager->LoadPrefab("solo", "Solo", [&](const ResourceManager::Assets&) {
        manager->UnloadAssetBundle("solo");  // while its request entry still exists
    });
    Frames();
    EXPECT_EQ(Count("ui/solo.unity3d"), 1);  // 1 - 1 + 1
    // No request is queued now, so the same call takes the count from 1 to 0 and removes the
    // entry.
    manager->UnloadAssetBundle("solo");
    EXPECT_EQ(Count("ui/solo.unity3d"), -1);
}

TEST_F(ResourceManagerTest, NameResolution) {
    // The manifest bundle's own name passes through as it is, neither lower-cased nor given an
    // extension, and resolves before any manifest is loaded.
    EXPECT_EQ(manager->GetRealAssetPath("StreamingAssets"), "StreamingAssets");
    EXPECT_EQ(manager->GetRealAssetPath("UI/Solo"), "ui/solo.unity3d");  // "/" needs no manifest
    Init();
    // The name is lower-cased and completed to "main.unity3d". That fits both ui/main.unity3d and
    // other/main.unity3d, and the one added to the manifest first wins.
    EXPECT_EQ(manager->GetRealAssetPath("MAIN"), "ui/main.unity3d");  // first match in order
    // An extension already in the name is not added a second time.
    EXPECT_EQ(manager->GetRealAssetPath("main.unity3d"), "ui/main.unity3d");
    EXPECT_EQ(manager->GetRealAssetPath("Common.UNITY3D"), "common.unity3d");
    engine::CapturedLog log;
    // An unknown name gives an empty result and an error that shows the name in lower case.
    EXPECT_EQ(manager->GetRealAssetPath("Nowhere"), std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GetRealAssetPath Error:>>nowhere"));
}

TEST_F(ResourceManagerTest, DamagedOrMissingBundlesFailWithoutCallbacks) {
    Init();
    // Cuts the file down to a few bytes: it is still there, but no longer opens as a bundle.
    std::ofstream(root / "ui" / "solo.unity3d", std::ios::binary | std::ios::trunc)
        << "PK\x03\x04cut";
    engine::CapturedLog log;
    int called = 0;
    manager->LoadPrefab("solo", "Solo", [&](const ResourceManager::Assets&) { ++called; });
    // The "/" lets this name resolve, so the load gets as far as the file, which does not exist.
    manager->LoadPrefab("other/main", "X", [&](const ResourceManager::Assets&) { ++called; });
    Frames();
    // A failed load is reported only in the log. A caller that waits for its callback would wait
    // forever.
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "OnLoadAsset--->>>ui/solo.unity3d"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "OnLoadAsset--->>>other/main.unity3d"));
    EXPECT_TRUE(manager->m_LoadRequests.empty());
    // A later request tries again.
    Bundle("ui/solo.unity3d", {{"Solo", "solo"}});
    manager->LoadPrefab("solo", "Solo", [&](const ResourceManager::Assets&) { ++called; });
    Frames();
    // Only the new request answers; the callback of the failed one is not made up for later.
    EXPECT_EQ(called, 1);
}

// Here the bundle itself opens, but the manifest asset is not in it. The callback stays uncalled
// and the list of bundle names stays empty.
TEST_F(ResourceManagerTest, ManifestBundleWithoutItsManifestStopsInitialize) {
    engine::AssetBundleWriter writer;
    writer.Add("Something", std::string("else"));
    // Replaces the manifest bundle from SetUp, so it has to come before Initialize reads it.
    WriteBytes(root / "StreamingAssets", writer.Build().value());
    bool ok = false;
    manager->Initialize("StreamingAssets", [&] { ok = true; });
    Frames();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(manager->m_AllManifest.empty());
}

}  // namespace
}  // namespace luagame
