// The start-up classes from the game's own Lua state after a real start: the demo
// Game.OnInitOK closed the loading screen through them, each binding answers as the
// object does, and a destroyed object is a clear Lua error.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/StartupWorld.h"
#include "base/DefultObjectManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "luahost/managers/LuaManager.h"
#include "support/LuaSnippets.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

using luahost::testing::LuaErrorOf;

// Drives a real start of the demo game in a temporary folder, then checks its start-up objects
// through Lua chunks run in the game's own state. SetUp leaves two Lua globals, `game` and
// `roots`, which the chunks of each test reuse; a global set by one chunk, such as `loading`, is
// likewise there for the next. Effects are read back from the C++ side through Roots(), the
// world's counters and the captured log. Animations and start-ups advance only while a test steps
// frames, so checks on them follow RunUntil or a loop of Frame().
class StartupLuaTest : public ::testing::Test {
protected:
    // The order matters: the content must be packed under the root before Build() starts the world
    // there, and the LuaManager is fetched only once `initialize` is true, when the start has
    // finished. The ASSERTs stop a failed start here, so that no test runs with a null `lua`.
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        PackInto(DemoContentSource(), root.Path() / "app" / "StreamingAssets");
        world = std::make_unique<StartupWorld>(root.Path());
        world->Build();
        ASSERT_TRUE(world->RunUntil([] { return GameManager::initialize; }));
        lua = world->Registry()->GetManager<luahost::LuaManager>("LuaManager");
        ASSERT_NE(lua, nullptr);
        ASSERT_TRUE(Run(R"(
            game = ManagerRegistry.GetManager("GameManager")
            roots = DefultObjectManager.getInstance()
        )"));
    }
    // Ends the world while the log and the temporary folder still exist. `lua` points into that
    // world and must not be used after this.
    void TearDown() override { world.reset(); }
    ::testing::AssertionResult Run(std::string_view code) {
        // A chunk that raises an error, a failed Lua assert included, comes back as a failed
        // assertion result, so callers wrap Run in ASSERT_TRUE.
        return luahost::testing::RunLua(lua->state(), log, code);
    }
    // Dereferences without a null check: call it only while the manager is alive, which the
    // destruction test respects by calling it last as the argument of the destroying call.
    DefultObjectManager& Roots() { return *DefultObjectManager::getInstance(); }

    // Declared first, so it is constructed before the world and outlives it; the folder likewise
    // outlives the world that runs in it.
    engine::CapturedLog log;
    testsupport::TempDir root;
    std::unique_ptr<StartupWorld> world;
    luahost::LuaManager* lua = nullptr;
};

TEST_F(StartupLuaTest, TheScriptsClosedTheLoadingScreenAndSayTheyOwnTheFlow) {
    // No step is taken here after SetUp: the screen must already be closed by the start itself.
    // The exact count of 1 also catches a start that ran OnInitOK twice.
    EXPECT_FALSE(Roots().LoadingRoot->activeSelf());
    EXPECT_EQ(log.Count("Game.OnInitOK: the scripts own the flow"), 1u);
    EXPECT_FALSE(log.Contains("Lua callback")) << luahost::testing::LogText(log);
}

// Walks from plain getters to repeated start-ups, then the download rules. Among the refused
// downloads, `folder .. "../lua/lua.unity3d"` begins with the permitted folder yet climbs out of
// it, so comparing prefixes alone would let it through; the bare folder is refused too, as it
// names no file. Each refusal is matched as plain text (the `true` passed to find), so no
// character acts as a Lua pattern.
TEST_F(StartupLuaTest, GameManagerFromLua) {
    ASSERT_TRUE(Run(R"(
        assert(game:GetGameVersion() == 6 and game.gameVersion == 6)
        assert(game:GetGameVersionName() == "1.0.1" and game.gameVersionName == "1.0.1")
        assert(game:GetLuaGameVersion() == 6)
        assert(GameManager.initialize == true and game.IsInitLua == true)
        assert(game:GetLoading() == game.loadingComponent)
        assert(game:GetLoading().gameObject == roots.LoadingRoot)
        assert(#game.downloadFiles == 0)
        local t = 1000000000
        assert(game:ConvertDateTimeInt(os.date("*t", t)) == t)
        assert(math.abs(game:ConvertDateTimeInt() - os.time()) <= 2)
        local ok, err = pcall(function() game.IsInitLua = false end)
        assert(not ok and game.IsInitLua == true, "the start-up's flags are read-only")
    )"));
    // The table has no month or day, so the conversion must raise an error; "(no error)" is what
    // the helper gives for a call that succeeds.
    EXPECT_NE(LuaErrorOf(lua->state(), "game:ConvertDateTimeInt({year = 2020})"), "(no error)");

    // A second initialisation from the scripts: OnInitOK again, the host started once.
    GameManager::initialize = false;
    // The flag was cleared first because it is still true from SetUp: otherwise RunUntil would be
    // satisfied at once and prove nothing. The scripts' count goes from 1 to 2, while the Lua
    // host's stays at 1.
    ASSERT_TRUE(Run("game:OnResourceInited()"));
    ASSERT_TRUE(world->RunUntil([] { return GameManager::initialize; }));
    EXPECT_EQ(world->scriptsStarted, 2);
    EXPECT_EQ(world->Game()->luaStarts(), 1);
    // The content is current: the decision goes straight on to initialisation.
    const size_t extractions = log.Count("UpdateMessage: 解包完成!!!");
    // The extraction count was taken before this run, so the later comparison shows that no new
    // extraction was reported, however many the first start logged.
    GameManager::initialize = false;
    ASSERT_TRUE(Run("game:CheckExtractResource()"));
    ASSERT_TRUE(world->RunUntil([] { return GameManager::initialize; }));
    EXPECT_EQ(world->scriptsStarted, 3);
    // Three in all: one from SetUp, one from OnResourceInited and one from CheckExtractResource.
    EXPECT_EQ(log.Count("Game.OnInitOK: the scripts own the flow"), 3u);
    EXPECT_EQ(log.Count("UpdateMessage: 解包完成!!!"), extractions);

    // The update's operations: the content is current, a failure is reported, and a script
    // downloads web addresses into its own folder only, never over the content.
    ASSERT_TRUE(Run(R"(
        assert(game:CheckIsUnpacking() == false)
        assert(game:IsDownOK(Util.DataPath .. "nothing") == false)
        game:OnUpdateFailed("some/file")
        local folder = Util.DataPath .. "downloads/"
        for _, bad in ipairs({
            {"file:///etc/passwd", folder .. "passwd", "http"},
            {"http://127.0.0.1:9/x", Util.DataPath .. "lua/lua.unity3d", "must lie in"},
            {"http://127.0.0.1:9/x", folder .. "../lua/lua.unity3d", "must lie in"},
            {"http://127.0.0.1:9/x", folder, "must lie in"},
            {"http://127.0.0.1:9/x", "/tmp/elsewhere", "must lie in"},
        }) do
            local ok, err = pcall(game.BeginDownload, game, bad[1], bad[2])
            assert(not ok and err:find(bad[3], 1, true), bad[2] .. ": " .. tostring(err))
        end
    )"));
    // Logged by the OnUpdateFailed call in the chunk above; the path given by the script follows
    // the message.
    EXPECT_TRUE(log.Contains("UpdateMessage: 更新失败!>some/file"));
    // No game service is configured: the check finds no reply and goes on at once.
    GameManager::initialize = false;
    // Cleared again, so the wait below ends only when the version check itself has led to a new
    // initialisation.
    ASSERT_TRUE(Run("game:ExcCheckVersion()"));
    ASSERT_TRUE(world->RunUntilSlow([] { return GameManager::initialize; }));
    EXPECT_TRUE(log.Contains("CheckVersion: no response"));
}

// Checks fields against getters, then switches cameras off and on to see which one is chosen. The
// chunk restores both UI objects before it ends but leaves the width at 720, to be read from C++.
TEST_F(StartupLuaTest, DefultObjectManagerFromLua) {
    ASSERT_TRUE(Run(R"(
        assert(roots == DefultObjectManager.instance)
        local names = {GameRoot = "GameRoot", UIRoot = "UIRoot", GuiCameraGameObject = "GuiCamera",
                       MapContainer = "MapContainer", MainGameParent = "MainGameParent",
                       GoMainCamera = "MainCamera", TipsRoot = "TipsRoot",
                       LoadingRoot = "LoadingRoot"}
        for field, name in pairs(names) do
            assert(roots[field].name == name, field)
        end
        assert(roots.GuideUI.gameObject.name == "GuideUI")
        assert(roots.GuideGame.gameObject.name == "GuideGame")
        assert(roots.width == 1080 and roots.height == 1920)
        assert(roots:GetGuiCamera() == roots.GuiCameraGameObject)
        assert(roots:GetTipsRoot() == roots.TipsRoot)
        assert(roots:GetUIRoot() == roots.UIRoot)

        -- The UI camera's own flag decides, whatever its parents.
        roots.UIRoot:SetActive(false)
        assert(roots:GetUseCamera() == roots.GuiCameraGameObject)
        roots.GuiCameraGameObject:SetActive(false)
        assert(roots:GetUseCamera() == roots.GoMainCamera)
        roots:UpdateAudioListn()
        roots.GuiCameraGameObject:SetActive(true)
        roots.UIRoot:SetActive(true)
        roots.width = 720
    )"));
    // The write from Lua reached the C++ object itself: 1080 before, 720 now.
    EXPECT_EQ(Roots().width, 720);
    // The world camera was active: the UI camera hears.
    EXPECT_TRUE(Roots().GuiCameraGameObject->GetComponent<engine::AudioListener>()->enabled());
    // UpdateAudioListn ran while the UI camera was switched off, so its listener is enabled by the
    // world camera's state and not by its own.
    EXPECT_FALSE(Roots().GoMainCamera->GetComponent<engine::AudioListener>()->enabled());
    // The opposite case: with the world camera off the two listeners swap, and again just one of
    // them is enabled.
    ASSERT_TRUE(Run("roots.GoMainCamera:SetActive(false); roots:UpdateAudioListn()"));
    EXPECT_FALSE(Roots().GuiCameraGameObject->GetComponent<engine::AudioListener>()->enabled());
    EXPECT_TRUE(Roots().GoMainCamera->GetComponent<engine::AudioListener>()->enabled());
}

TEST_F(StartupLuaTest, LoadingComponentFromLua) {
    ASSERT_TRUE(Run(R"(
        loading = game:GetLoading()
        loading:ShowLoading()
        assert(roots.LoadingRoot.activeSelf)
        loading:SetProgress("正在解包文件")
        loading:SetProgressImg(1, 4)
        loading:PlayAnimation()
    )"));
    // Taken once and kept: closing the screen only deactivates the object, so the pointer stays
    // good to the end of the test.
    engine::GameObject* screen = Roots().LoadingRoot.Get();
    EXPECT_EQ(Util::Get<engine::Text>(screen, "TextProgress")->text(), "正在解包文件");
    // Step 1 of 4 fills 1 / 4 = 0.25 of the bar.
    EXPECT_FLOAT_EQ(Util::Get<engine::Image>(screen, "ImgProgress")->fillAmount(), 0.25f);
    // Frame "2" alone after 0.3 s, until the scripts stop the animation.
    ASSERT_TRUE(
        world->RunUntil([&] { return Util::Child(screen, "LoadAnimation/2")->activeSelf(); }, 60));
    ASSERT_TRUE(Run("loading:StopAnimation()"));
    // Sixty frames are more than one 0.3 s step needs, so a chain still running would have moved
    // on from frame "2" to "3".
    for (int i = 0; i < 60; ++i) {
        world->engine().Frame();
    }
    EXPECT_TRUE(Util::Child(screen, "LoadAnimation/2")->activeSelf());
    EXPECT_FALSE(Util::Child(screen, "LoadAnimation/3")->activeSelf());

    EXPECT_NE(
        LuaErrorOf(lua->state(), "loading:SetProgressImg(1, 0)").find("totIdx must be positive"),
        std::string::npos);
    // The refused call left the bar as it was: a total of 0 is rejected before anything is divided
    // or drawn.
    EXPECT_FLOAT_EQ(Util::Get<engine::Image>(screen, "ImgProgress")->fillAmount(), 0.25f);
    ASSERT_TRUE(Run("loading:CloseLoading()"));
    EXPECT_FALSE(screen->activeSelf());
}

// The frame task asked for by a script: nothing changes at once, then frame `idx` alone
// 0.3 s later and the chain goes on from there, until the scripts stop it.
TEST_F(StartupLuaTest, ExcPlayAnimationFromLuaRunsTheFrameChainFromItsIndex) {
    engine::GameObject* screen = Roots().LoadingRoot.Get();
    // Joins the names of the active frames: "1" means that frame alone, while "13" would mean two
    // at once. One comparison thus checks both which frame shows and that the others are hidden.
    auto shown = [&] {
        std::string frames;
        for (const char* k : {"1", "2", "3"}) {
            if (Util::Child(screen, std::string("LoadAnimation/") + k)->activeSelf()) {
                frames += k;
            }
        }
        return frames;
    };
    // The animation is stopped before the frames are set by hand, so that only the task asked for
    // in the last line can change them. Starting at 3 also makes the chain wrap round.
    ASSERT_TRUE(Run(R"(
        loading = game:GetLoading()
        loading:ShowLoading()
        loading:StopAnimation()
        local frames = roots.LoadingRoot.transform:Find("LoadAnimation")
        for k = 1, 3 do frames:Find(tostring(k)).gameObject:SetActive(k == 1) end
        loading:ExcPlayAnimation(3)
    )"));
    EXPECT_EQ(shown(), "1") << "the task waits before its first frame";
    // Starts with the state before the first step and grows only when the picture changes. The
    // loop ends at four entries, or after 150 frames if the chain stalls, so a fault shows as a
    // short list and not as an endless test.
    std::vector<std::string> seen = {shown()};
    for (int i = 0; i < 150 && seen.size() < 4; ++i) {
        world->engine().Frame();
        if (shown() != seen.back()) {
            seen.push_back(shown());
        }
    }
    // From frame 1 the task shows its own index 3, wraps to 1, then goes on to 2.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "3", "1", "2"}));
    ASSERT_TRUE(Run("loading:StopAnimation()"));
    const std::string last = shown();
    for (int i = 0; i < 60; ++i) {
        world->engine().Frame();
    }
    EXPECT_EQ(shown(), last) << "stopped";

    // 0 and 4 lie just outside the range 1 to 3; the call without an argument fails earlier, on
    // the type.
    const std::pair<const char*, const char*> refused[] = {
        {"loading:ExcPlayAnimation(0)", "idx must be 1, 2 or 3"},
        {"loading:ExcPlayAnimation(4)", "idx must be 1, 2 or 3"},
        {"loading:ExcPlayAnimation()", "number expected"}};
    for (const auto& [call, reason] : refused) {
        const std::string error = LuaErrorOf(lua->state(), call);
        EXPECT_NE(error.find("bad argument #1 to 'ExcPlayAnimation'"), std::string::npos)
            << call << ": " << error;
        EXPECT_NE(error.find(reason), std::string::npos) << call << ": " << error;
    }
    // The wait is needed because a task started in error would change nothing until 0.3 s had
    // passed.
    for (int i = 0; i < 60; ++i) {
        world->engine().Frame();
    }
    EXPECT_EQ(shown(), last) << "a refused call starts nothing";
}

// The Lua globals are fetched while the objects live and used after their destruction, which is
// how a script would come to hold a stale reference. The loading screen goes first, as the manager
// is still needed to reach it.
TEST_F(StartupLuaTest, DestroyedObjectsAreClearLuaErrors) {
    ASSERT_TRUE(Run("loading = game:GetLoading()"));
    world->engine().scene().DestroyImmediate(*Roots().LoadingRoot.Get());
    EXPECT_NE(LuaErrorOf(lua->state(), "loading:ShowLoading()")
                  .find("Attempt to use destroyed LoadingComponent 'LoadingRoot'"),
              std::string::npos);
    // The manager hands out nil for the destroyed component, so a script can test for it before
    // use.
    ASSERT_TRUE(Run("assert(game:GetLoading() == nil)"));
    world->engine().scene().DestroyImmediate(Roots().gameObject());
    EXPECT_NE(LuaErrorOf(lua->state(), "roots:GetUIRoot()")
                  .find("Attempt to use destroyed DefultObjectManager 'SceneRoots'"),
              std::string::npos);
}

}  // namespace
}  // namespace luagame::testing
