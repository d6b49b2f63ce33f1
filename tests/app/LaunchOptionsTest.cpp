#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

namespace luagame {
namespace {

TEST(LaunchOptionsTest, ParsesEveryFlag) {
    auto p = ParseLaunchOptions({"--headless", "--frames", "600", "--seconds", "2.5", "--data-dir",
                                 "/tmp/d", "--prefs", "/tmp/p.db", "--script", "f.lua",
                                 "--screenshot", "shot@1.png@30", "--dump-lua-api"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 600);
    EXPECT_DOUBLE_EQ(*p.options.seconds, 2.5);
    EXPECT_EQ(p.options.dataDir, "/tmp/d");
    EXPECT_EQ(p.options.prefsFile, "/tmp/p.db");
    EXPECT_EQ(p.options.script, "f.lua");
    EXPECT_EQ(p.options.screenshotFile, "shot@1.png");
    EXPECT_EQ(p.options.screenshotFrame, 30);
    EXPECT_TRUE(p.options.dumpLuaApi);
}

TEST(LaunchOptionsTest, BadInputIsAClearError) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{"--frames"}, "--frames needs a value"},
             {{"--frames", "ten"}, "--frames takes a whole number of frames, not 'ten'"},
             {{"--frames", "-1"}, "--frames takes a whole number of frames, not '-1'"},
             {{"--seconds", "x"}, "--seconds takes a number of seconds, not 'x'"},
             {{"--screenshot", "a.png"}, "--screenshot takes FILE@FRAME, not 'a.png'"},
             {{"--bogus"}, "unknown option '--bogus'"},
         }) {
        EXPECT_EQ(ParseLaunchOptions(c.args).error, c.error);
    }
}

}  // namespace
}  // namespace luagame
