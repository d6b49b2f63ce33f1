#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"

namespace luagame {
namespace {

TEST(LaunchOptionsTest, ParsesEveryFlag) {
    auto p = ParseLaunchOptions({"--headless", "--frames", "600", "--seconds", "2.5", "--data-dir",
                                 "/tmp/d", "--prefs", "/tmp/p.db", "--script", "f.lua",
                                 "--screenshot", "shot@1.png@30", "--screenshot", "b.png@1",
                                 "--window", "720x1280", "--fullscreen", "--dump-lua-api"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 600);
    EXPECT_DOUBLE_EQ(*p.options.seconds, 2.5);
    EXPECT_EQ(p.options.dataDir, "/tmp/d");
    EXPECT_EQ(p.options.prefsFile, "/tmp/p.db");
    EXPECT_EQ(p.options.script, "f.lua");
    ASSERT_EQ(p.options.screenshots.size(), 2u);
    EXPECT_EQ(p.options.screenshots[0].file, "shot@1.png");
    EXPECT_EQ(p.options.screenshots[0].frame, 30);
    EXPECT_EQ(p.options.screenshots[1].file, "b.png");
    EXPECT_EQ(p.options.screenshots[1].frame, 1);
    EXPECT_EQ(p.options.windowWidth, 720);
    EXPECT_EQ(p.options.windowHeight, 1280);
    EXPECT_TRUE(p.options.fullscreen);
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
             {{"--seconds", "nan"}, "--seconds takes a number of seconds, not 'nan'"},
             {{"--seconds", "inf"}, "--seconds takes a number of seconds, not 'inf'"},
             {{"--frames", "99999999999999999999"},
              "--frames takes a whole number of frames, not '99999999999999999999'"},
             {{"--script", ""}, "--script needs a value, not an empty one"},
             {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
             {{"--screenshot", "a.png"}, "--screenshot takes FILE@FRAME, not 'a.png'"},
             {{"--window", "540"}, "--window takes WIDTHxHEIGHT, not '540'"},
             {{"--window", "0x960"}, "--window takes WIDTHxHEIGHT, not '0x960'"},
             {{"--window", "100000x960"}, "--window takes WIDTHxHEIGHT, not '100000x960'"},
             {{"--bogus"}, "unknown option '--bogus'"},
         }) {
        EXPECT_EQ(ParseLaunchOptions(c.args).error, c.error);
    }
}

TEST(LaunchOptionsTest, FilesThatCannotServeAreRefusedBeforeTheRun) {
    testsupport::TempDir dir;
    std::ofstream(dir.File("s.lua")) << "return";
    std::filesystem::create_directories(dir.Path() / "folder");
    const std::string file = dir.File("s.lua");
    const std::string folder = dir.File("folder");
    const std::string missing = dir.File("missing");
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    for (const Case& c : std::vector<Case>{
             {{"--script", file, "--settings", file, "--replay", file}, ""},
             {{"--prefs", missing, "--record", missing, "--data-dir", missing}, ""},
             {{"--data-dir", folder, "--screenshot", missing + "@3"}, ""},
             {{"--script", "/"}, "--script /: not a regular file"},
             {{"--script", folder}, "--script " + folder + ": not a regular file"},
             {{"--script", missing}, "--script " + missing + ": cannot open: no such file"},
             {{"--replay", missing}, "--replay " + missing + ": cannot open: no such file"},
             {{"--settings", folder}, "--settings " + folder + ": not a regular file"},
             {{"--prefs", folder}, "--prefs " + folder + ": not a regular file"},
             {{"--record", "/dev/null"}, "--record /dev/null: not a regular file"},
             {{"--record", missing + "/run.rec"},
              "--record " + missing + "/run.rec: no such folder " + missing},
             {{"--record", file + "/run.rec"},
              "--record " + file + "/run.rec: " + file + " is not a folder"},
             {{"--screenshot", folder + "@1"}, "--screenshot " + folder + ": not a regular file"},
             {{"--data-dir", file}, "--data-dir " + file + ": not a folder"},
         }) {
        auto parsed = ParseLaunchOptions(c.args);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(CheckLaunchFiles(parsed.options), c.error) << c.args[0];
    }
}

}  // namespace
}  // namespace luagame
