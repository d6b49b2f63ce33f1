/*
 * Applies parsed Settings to the static values of AppConst and reads them back, then checks two
 * folder name helpers that need no settings.
 */
#include "base/AppConst.h"

#include "base/Settings.h"

#include <gtest/gtest.h>

namespace luagame {
namespace {

// The static settings are process-wide: every test leaves them at their defaults.
class AppConstTest : public ::testing::Test {
protected:
    // Settings without keys put the defaults back, as the test on missing keys shows. GoogleTest
    // runs this after a failed expectation too, so one failure does not spill into the next test.
    void TearDown() override { AppConst::ApplySettings(Settings()); }
};

TEST_F(AppConstTest, StaticSettingsComeFromTheSettingsFile) {
    const Settings settings = Settings::Parse(R"({
        "service": {"host": "https://game.example"},
        "content": {"web_url": "https://cdn.example/StreamingAssets/", "update_mode": true},
        "app": {"user_id": "u1", "socket_address": "10.0.0.1", "socket_port": 2012}
    })",
                                              "s.json");
    AppConst::ApplySettings(settings);
    EXPECT_TRUE(AppConst::UpdateMode);
    EXPECT_EQ(AppConst::WebUrl, "https://cdn.example/StreamingAssets/");
    // The version address is built, not read: service.host followed by "/version/info?".
    EXPECT_EQ(AppConst::VersionUrl, "https://game.example/version/info?");
    EXPECT_EQ(AppConst::UserId, "u1");
    EXPECT_EQ(AppConst::SocketAddress, "10.0.0.1");
    EXPECT_EQ(AppConst::SocketPort, 2012);
}

TEST_F(AppConstTest, MissingKeysLeaveTheDefaults) {
    AppConst::ApplySettings(Settings::Parse(R"({"service": {}})", "s.json"));
    EXPECT_FALSE(AppConst::UpdateMode);
    EXPECT_EQ(AppConst::WebUrl, "");
    // Without a host only the fixed path is left, so this value is not empty like the other
    // strings.
    EXPECT_EQ(AppConst::VersionUrl, "/version/info?");
    EXPECT_EQ(AppConst::UserId, "");
    EXPECT_EQ(AppConst::SocketPort, 0);
    EXPECT_EQ(AppConst::SocketAddress, "");
}

TEST_F(AppConstTest, FolderNames) {
    EXPECT_EQ(AppConst::DataFolderName(), "luagame");
    EXPECT_EQ(AppConst::FrameworkRoot("/Users/ann/Game/Assets"), "/Users/ann/Game/Assets/LuaGame");
}

}  // namespace
}  // namespace luagame
