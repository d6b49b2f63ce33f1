// The window's focus reaches the game as the application's pause and focus: Main's pause
// handler and the ad manager's flag follow it, in the running application.

#include "platform/desktop/WindowFocus.h"

#include <gtest/gtest.h>

#include "app/Application.h"
#include "engine/core/ApplicationEvents.h"
#include "engine/log/Log.h"
#include "services/RewardedVideoMgr.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

TEST(WindowFocusTest, LosingTheWindowPausesTheGameAndRegainingItResumes) {
    testsupport::TempDir dir;
    luagame::LaunchOptions options;
    options.headless = true;
    options.dataDir = dir.File("data");
    options.prefsFile = dir.File("prefs.sqlite");
    luagame::Application app(options);
    app.StartGame();
    for (int i = 0; i < 5; ++i) {
        app.engine().Frame();
    }
    RewardedVideoMgr* ads = RewardedVideoMgr::getInstance();
    ASSERT_NE(ads, nullptr);
    engine::ApplicationEvents& application = app.engine().application();
    engine::CapturedLog log;

    ReportWindowFocus(application, false);
    EXPECT_TRUE(application.paused());
    EXPECT_FALSE(application.focused());
    EXPECT_TRUE(log.Contains("OnApplicationPause: true")) << "Main's handler ran";
    EXPECT_TRUE(ads->isAdPlaying);
    app.engine().Frame();
    EXPECT_TRUE(ads->isAdPlaying) << "a paused game stays paused across frames";

    ReportWindowFocus(application, true);
    EXPECT_FALSE(application.paused());
    EXPECT_TRUE(application.focused());
    EXPECT_TRUE(log.Contains("OnApplicationPause: false"));
    EXPECT_FALSE(ads->isAdPlaying);
}

}  // namespace
}  // namespace desktop
