/*
 * Pins down how command-line arguments become launch options and the exact wording of each
 * refusal. ParseLaunchOptions judges the text alone and returns options with an error string that
 * is empty on success; CheckLaunchFiles then holds the paths in those options against the disk.
 * FixedFrameLimit and PacedHeadless derive from the same options when a run ends and whether it is
 * held to the game's pace. The tests are mostly tables of arguments and expected results, so a new
 * rule usually means a new row. Tests that go on to use the options assert an empty parse error
 * first.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/TempDir.h"

namespace luagame {
namespace {

TEST(LaunchOptionsTest, ParsesEveryFlag) {
    auto p = ParseLaunchOptions(
        {"--headless", "--fast",     "--frames",     "600",           "--seconds",
         "2.5",        "--data-dir", "/tmp/d",       "--prefs",       "/tmp/p.db",
         "--script",   "f.lua",      "--screenshot", "shot@1.png@30", "--screenshot",
         "b.png@1",    "--window",   "720x1280",     "--fullscreen",  "--dump-lua-api"});
    // A refused argument stops the test here with the parser's message, before a string of
    // mismatched fields and before seconds is dereferenced while unset.
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.headless);
    EXPECT_TRUE(p.options.fast);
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

// The folder after --watch is optional, so the parser has to look at the next argument before
// taking it. "--watch --fast" leaves the folder empty and still turns fast on, while "--watch d
// --fast" takes "d" and carries on with the option behind it.
TEST(LaunchOptionsTest, WatchTakesAnOptionalFolderAndConsoleStandsAlone) {
    struct Case {
        std::vector<std::string> args;
        bool watch;
        std::string dir;
        bool fast;
    };
    for (const Case& c : std::vector<Case>{
             {{"--watch"}, true, "", false},
             {{"--watch", "my-content"}, true, "my-content", false},
             // A following option is never taken for the folder.
             {{"--watch", "--fast"}, true, "", true},
             {{"--console", "--watch", "d", "--fast"}, true, "d", true},
             {{"--console"}, false, "", false},
         }) {
        auto p = ParseLaunchOptions(c.args);
        ASSERT_EQ(p.error, "") << c.args[0];
        EXPECT_EQ(p.options.watch, c.watch);
        EXPECT_EQ(p.options.watchDir, c.dir);
        EXPECT_EQ(p.options.fast, c.fast);
        // The expected value comes from the first argument, so a row that uses --console must put
        // it first.
        EXPECT_EQ(p.options.console, c.args[0] == "--console");
    }
}

// Errors are compared whole, so rewording a message means changing its row. Wrong form and wrong
// size get different texts: "5x" is not WIDTHxHEIGHT, but "-5x100" is, with a side out of range.
// Standard number conversions accept "nan" and "inf", so those need a refusal of their own. The
// twenty-digit values do not fit in 64 bits and must be refused, not wrapped or clamped into a
// valid number.
TEST(LaunchOptionsTest, BadInputIsAClearError) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{"--frames"}, "--frames needs a value"},
             {{"--watch", "--replay", "r.rec"}, "--watch and --replay do not go together"},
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
             {{"--window", "5x"}, "--window takes WIDTHxHEIGHT, not '5x'"},
             {{"--window", "axb"}, "--window takes WIDTHxHEIGHT, not 'axb'"},
             // The form is right, the size is not.
             {{"--window", "0x960"}, "--window sides are 1 to 16384 points, not '0x960'"},
             {{"--window", "20000x100"}, "--window sides are 1 to 16384 points, not '20000x100'"},
             {{"--window", "100x16385"}, "--window sides are 1 to 16384 points, not '100x16385'"},
             {{"--window", "-5x100"}, "--window sides are 1 to 16384 points, not '-5x100'"},
             {{"--window", "99999999999999999999x100"},
              "--window sides are 1 to 16384 points, not '99999999999999999999x100'"},
             // Frames count from 1, as --frames N ends after the Nth.
             {{"--screenshot", "s.png@0"},
              "--screenshot frames count from 1 (the first frame), not 's.png@0'"},
             {{"--screenshot", "s.png@-1"}, "--screenshot takes FILE@FRAME, not 's.png@-1'"},
             {{"--bogus"}, "unknown option '--bogus'"},
         }) {
        EXPECT_EQ(ParseLaunchOptions(c.args).error, c.error);
    }
}

TEST(LaunchOptionsTest, NumbersMeanWhatTheySay) {
    struct Case {
        std::vector<std::string> args;
        // No value means the run has no limit, which differs from 0, a limit reached at once.
        std::optional<int64_t> lastFrame;  // with the fixed 1/60 s frame
    };
    // A time becomes the smallest whole number of frames that reaches it: 0.01 s is 0.6 of a
    // frame, so 1, and 2.5 s is exactly 150. 1e300 s is far beyond the integer range, so the limit
    // stays at INT64_MAX. With both options given the smaller limit wins in either order: 100
    // against 600 gives 100, 60 against 100 gives 60.
    for (const Case& c : std::vector<Case>{
             {{}, std::nullopt},
             {{"--frames", "0"}, 0},
             {{"--frames", "600"}, 600},
             {{"--seconds", "0"}, 0},
             {{"--seconds", "0.01"}, 1},  // the first frame that reaches it
             {{"--seconds", "2.5"}, 150},
             {{"--seconds", "10"}, 600},
             // Summing the frame's float length drifts: this ended one frame short.
             {{"--seconds", "360000"}, 21'600'000},
             {{"--seconds", "3600000"}, 216'000'000},
             {{"--seconds", "1e300"}, INT64_MAX},
             {{"--frames", "100", "--seconds", "10"}, 100},  // whichever comes first
             {{"--seconds", "1", "--frames", "100"}, 60},
         }) {
        auto parsed = ParseLaunchOptions(c.args);
        ASSERT_EQ(parsed.error, "");
        // The label reads two arguments, so a row needs either none or at least two.
        EXPECT_EQ(FixedFrameLimit(parsed.options), c.lastFrame)
            << (c.args.empty() ? "" : c.args[0] + " " + c.args[1]);
    }
    // Frame 1 is the lowest one accepted; the bad-input table holds the refusal of 0.
    auto shot = ParseLaunchOptions({"--screenshot", "s.png@1"});
    ASSERT_EQ(shot.options.screenshots.size(), 1u);
    EXPECT_EQ(shot.options.screenshots[0].frame, 1);
}

// Pacing needs --headless and none of --fast, --frames, --seconds or --replay. A script does not
// count as an end, so a headless run with only a script stays paced.
TEST(LaunchOptionsTest, OnlyAHeadlessRunWithNoEndKeepsTheGamesPace) {
    struct Case {
        std::vector<std::string> args;
        bool paced;
    };
    for (const Case& c : std::vector<Case>{
             {{"--headless"}, true},
             {{"--headless", "--script", "s.lua"}, true},
             {{"--headless", "--fast"}, false},
             {{"--headless", "--frames", "10"}, false},
             {{"--headless", "--seconds", "10"}, false},
             {{"--headless", "--replay", "r.rec"}, false},
             {{}, false},  // a window is paced by its own clock
         }) {
        auto parsed = ParseLaunchOptions(c.args);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(PacedHeadless(parsed.options), c.paced)
            << (c.args.size() > 1 ? c.args[1] : "window");
    }
}

// Files to be read (script, settings, replay) must exist and be regular. Files to be written may
// be missing, but a recording or screenshot needs its parent folder to exist; a bare name such as
// "s.png" means the working folder. An existing path of the wrong kind is refused, even a device
// such as /dev/null.
TEST(LaunchOptionsTest, FilesThatCannotServeAreRefusedBeforeTheRun) {
    testsupport::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is on disk before any
    // check. It also serves as settings and replay file, since only its kind is checked, not its
    // content.
    std::ofstream(dir.File("s.lua")) << "return";
    std::filesystem::create_directories(dir.Path() / "folder");
    const std::string file = dir.File("s.lua");
    const std::string folder = dir.File("folder");
    // Never created. Early rows accept this path for outputs and later rows still expect "no such
    // file", so the check itself must not create anything.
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
             {{"--screenshot", folder + "/s.png@1"}, ""},
             {{"--screenshot", "s.png@1"}, ""},  // the working folder
             {{"--screenshot", missing + "/deeper/s.png@1"},
              "--screenshot " + missing + "/deeper/s.png: no such folder " + missing + "/deeper"},
             {{"--screenshot", file + "/s.png@1"},
              "--screenshot " + file + "/s.png: " + file + " is not a folder"},
             {{"--data-dir", file}, "--data-dir " + file + ": not a folder"},
         }) {
        auto parsed = ParseLaunchOptions(c.args);
        // Each row has to parse, even with a missing file, so that the refusal is shown to come
        // from the disk check.
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(CheckLaunchFiles(parsed.options), c.error) << c.args[0];
    }
}

}  // namespace
}  // namespace luagame
