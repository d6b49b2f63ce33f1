// The start-up chain in the test process: first start extracts, second does not, the
// managers come in their order, and the scripts start once per completed initialisation.

#include <gtest/gtest.h>

#include "StartupWorld.h"
#include "app/DefultObjectManager.h"
#include "app/StartUp.h"
#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "resources/ResourceManager.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackInto(DemoContentSource(), root.Path() / "app" / "StreamingAssets");
    }
    testsupport::TempDir root;
};

TEST_F(StartUpTest, FirstStartExtractsThenScriptsStartAndSecondStartDoesNotExtract) {
    {
        engine::CapturedLog log;
        StartupWorld world(root.Path());
        world.Build();
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
        EXPECT_TRUE(log.Contains("Unpacking: 1/3"));
        EXPECT_TRUE(log.Contains("Unpacking: 3/3"));
        EXPECT_TRUE(log.Contains("UpdateMessage: 解包完成!!!"));
        EXPECT_EQ(log.Count("Initialize OK!!!"), 1u);
        EXPECT_EQ(world.scriptsStarted, 1);
        EXPECT_EQ(world.prefs().GetInt("UnPackCode"), 1);
        EXPECT_EQ(world.Game()->luaStarts(), 1);
        // Every listed file is in the data path with its MD5.
        auto manifest =
            content::ContentManifest::Parse(Util::GetFileText(world.DataPath() / "files.txt"));
        ASSERT_TRUE(manifest.ok());
        for (const auto& entry : manifest.value().entries) {
            EXPECT_EQ(Util::md5file(world.DataPath() / entry.path), entry.md5) << entry.path;
        }
        // The managers sit on "GameManager" in their order.
        std::vector<std::string> order;
        for (const auto& c : world.Registry()->gameObject().components()) {
            order.push_back(c->TypeName());
        }
        const std::vector<std::string> expected = {
            "Transform",       "ManagerRegistry", "LuaManager",        "TimerManager",
            "ResourceManager", "ThreadManager",   "ObjectPoolManager", "GameManager"};
        EXPECT_EQ(order, expected);
        EXPECT_TRUE(world.Registry()->HasCommand("DispatchMessage"));
    }
    engine::CapturedLog log;
    StartupWorld again(root.Path());
    again.Build();
    ASSERT_TRUE(again.RunUntil([&] { return GameManager::initialize; }));
    EXPECT_FALSE(log.Contains("Unpacking:"));
    EXPECT_EQ(log.Count("Initialize OK!!!"), 1u);
    EXPECT_EQ(again.Game()->luaStarts(), 1);
}

TEST_F(StartUpTest, OlderContentInTheDataPathIsExtractedAgain) {
    {
        StartupWorld world(root.Path());
        world.Build();
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    }
    StartupWorld newer(root.Path());
    newer.Build();
    ASSERT_TRUE(newer.RunUntil([&] { return GameManager::initialize; }));
    // A package one version ahead of the content: its decision extracts again.
    engine::CapturedLog log;
    GameManager& game = *newer.Game();
    GameManager::initialize = false;
    game.gameVersion = 7;
    game.CheckExtractResource();
    ASSERT_TRUE(newer.RunUntil([&] { return GameManager::initialize; }));
    EXPECT_TRUE(log.Contains("Unpacking: 3/3"));
    // The host started by the version check is not started again.
    EXPECT_EQ(game.luaStarts(), 1);
}

TEST_F(StartUpTest, SecondResourceInitialisationStartsTheHostOnce) {
    StartupWorld world(root.Path());
    world.Build();
    ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    GameManager& game = *world.Game();
    game.ExcOnResourceInited();
    game.OnResourceInited();
    ASSERT_TRUE(world.RunUntil([&] { return world.scriptsStarted == 3; }));
    EXPECT_EQ(game.luaStarts(), 1);
    EXPECT_TRUE(game.IsExcUnpacking);
}

TEST_F(StartUpTest, MessageViewOnGlobalGeneratorHearsUpdateMessages) {
    StartupWorld world(root.Path());
    world.engine().scene().CreateGameObject("GlobalGenerator");
    world.Build();
    ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    auto* generator = world.engine().scene().Find("GlobalGenerator");
    ASSERT_NE(generator, nullptr);
    auto* view = generator->GetComponent<MessageView>();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->lines().empty());
    EXPECT_EQ(view->lines().back(), "解包完成!!!");
}

TEST_F(StartUpTest, MissingManifestBundleLeavesTheLoadingScreenAndNoScripts) {
    std::filesystem::remove(root.Path() / "app" / "StreamingAssets" / "StreamingAssets");
    engine::CapturedLog log;
    StartupWorld world(root.Path());
    world.Build();
    // Extraction itself fails on the missing listed file; the data path stays empty.
    world.RunUntil([] { return false; }, 120);
    EXPECT_FALSE(GameManager::initialize);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "content extraction failed"));
    EXPECT_FALSE(std::filesystem::exists(world.DataPath() / "files.txt"));
    auto* loading = world.Game()->GetLoading();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->gameObject().activeSelf());
}

TEST_F(StartUpTest, ShutDownBeforeTheScriptsStartedIsLogged) {
    engine::CapturedLog log;
    {
        StartupWorld world(root.Path());
        world.Build();
        world.engine().Frame();
        ASSERT_NE(world.Game(), nullptr);
        EXPECT_FALSE(GameManager::initialize);
    }
    EXPECT_TRUE(log.Contains("~GameManager was destroyed"));
}

TEST_F(StartUpTest, ScenePrefsAndRootsAreSetWhenTheHolderIsCreated) {
    StartupWorld world(root.Path());
    world.Build();
    auto* roots = DefultObjectManager::getInstance();
    ASSERT_NE(roots, nullptr);
    EXPECT_FALSE(world.engine().input().multiTouchEnabled);
    const std::string stamp = world.prefs().GetString("StartPageTime");
    ASSERT_FALSE(stamp.empty());
    EXPECT_NEAR(std::stoll(stamp), Util::GetTime() / 1000, 5);
    for (auto* root :
         {roots->GameRoot.Get(), roots->UIRoot.Get(), roots->GuiCameraGameObject.Get(),
          roots->MapContainer.Get(), roots->MainGameParent.Get(), roots->GoMainCamera.Get(),
          roots->TipsRoot.Get(), roots->LoadingRoot.Get()}) {
        EXPECT_NE(root, nullptr);
    }
    EXPECT_TRUE(roots->GuideUI && roots->GuideGame);
    EXPECT_EQ(roots->width, 1080);
    EXPECT_EQ(roots->height, 1920);
}

}  // namespace
}  // namespace luagame::testing
