#include "app/Application.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"
#include "services/ServicesLuaFixture.h"
#include "support/TempDir.h"

namespace servicetest {
namespace {

// The services as the application sets them up: its settings file, its HTTP client and
// frame loop, its stored preferences, and the folder of those for the analytics file.
TEST(ApplicationServicesTest, TheApplicationsClientPrefsAndFolderAreUsed) {
    testsupport::TempDir dir;
    LocalService service;
    std::ofstream(dir.File("settings.json")) << SettingsText(service.BaseUrl());
    luagame::LaunchOptions options;
    options.headless = true;
    options.settingsFile = dir.File("settings.json");
    options.prefsFile = dir.File("state/prefs.sqlite");
    std::string udid;
    {
        luagame::Application app(options);
        services::PlayerServices* services = &app.playerServices();
        app.StartGame();
        for (int i = 0; i < 3; ++i) {
            app.engine().Frame();  // the registry makes GameManager, which holds the version
        }
        luahost::LuaState lua;
        ASSERT_TRUE(lua.Start());
        services->BindLua(lua.Raw());
        ASSERT_EQ(lua.DoString(R"(
            local mgr = MyGameAnalyticsMgr.GetInstance()
            mgr:Dot(2, {stage = "start"})
            mgr:SdkDot("start", {{"stage", 1}})
            udid = GameTools.GetUdid()
        )"),
                  luahost::CallStatus::Ok);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (service.Requests().empty() && std::chrono::steady_clock::now() < until) {
            app.engine().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(service.Requests().size(), 1u);
        EXPECT_EQ(service.Requests()[0].target.rfind("/r?v=6&game_id=1003&q=", 0), 0u);
        lua_getglobal(lua.Raw(), "udid");
        udid = lua_tostring(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        EXPECT_EQ(app.prefs().GetString("udid"), udid);
        ASSERT_NE(services->AdManager(), nullptr);
        EXPECT_EQ(RewardedVideoMgr::getInstance(), services->AdManager());
    }
    EXPECT_EQ(RewardedVideoMgr::getInstance(), nullptr);
    std::ifstream events(dir.Path() / "state" / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(events, line));
    EXPECT_EQ(line, R"({"event":"start","params":{"stage":1}})");
    // A restart of the application reads the same identifier.
    engine::Prefs reopened(dir.File("state/prefs.sqlite"));
    EXPECT_EQ(reopened.GetString("udid"), udid);
}

// The platform's pause and resume reach the ads through the start object: a paused
// application counts as playing an ad, so no reward flow starts behind the player's back.
TEST(ApplicationServicesTest, ThePlatformsPauseReachesTheAdsThroughMain) {
    testsupport::TempDir dir;
    LocalService service;
    std::ofstream(dir.File("settings.json")) << SettingsText(service.BaseUrl());
    luagame::LaunchOptions options;
    options.headless = true;
    options.settingsFile = dir.File("settings.json");
    options.prefsFile = dir.File("prefs.sqlite");
    options.dataDir = dir.File("data");
    engine::CapturedLog log;
    luagame::Application app(options);
    app.StartGame();
    app.engine().Frame();
    RewardedVideoMgr* ads = RewardedVideoMgr::getInstance();
    ASSERT_NE(ads, nullptr);
    ASSERT_FALSE(ads->isAdPlaying);
    app.engine().application().SetPaused(true);
    EXPECT_TRUE(ads->isAdPlaying);
    EXPECT_TRUE(log.Contains("OnApplicationPause: true"));
    app.engine().application().SetPaused(false);
    EXPECT_FALSE(ads->isAdPlaying);
    EXPECT_TRUE(log.Contains("OnApplicationPause: false"));
}

}  // namespace
}  // namespace servicetest
