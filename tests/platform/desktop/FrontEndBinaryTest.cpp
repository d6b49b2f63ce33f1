// The binary's front-end flags end to end, headless: --help, --screenshot, --record and
// --replay.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/Luagame.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

using RunResult = testsupport::LuagameRun;

// Each test runs the real binary and judges it by its exit code, its output streams and the files
// it leaves in a temporary folder.
class FrontEndBinaryTest : public ::testing::Test {
protected:
    // Runs the binary with fresh data and preferences under `state` (a run's own start).
    RunResult Luagame(const std::vector<std::string>& args, const std::string& state = "run") {
        using testsupport::operator+;
        return testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path() / state) + args);
    }
    std::string Read(const std::string& name) {
        // Binary mode keeps the bytes as they are, which the picture comparisons need. A file that
        // cannot be opened reads as an empty string.
        std::ifstream in(dir.File(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string SummaryOf(const std::string& out) {
        size_t at = out.find("{\"summary\":");
        return at == std::string::npos ? "(no summary)" : out.substr(at);
    }
    testsupport::TempDir dir;
};

TEST_F(FrontEndBinaryTest, HelpListsEveryFlagOnItsOwnLine) {
    RunResult r = Luagame({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* flag : {"--headless", "--frames N", "--seconds S", "--data-dir DIR",
                             "--prefs FILE", "--settings FILE", "--autoplay", "--script FILE",
                             "--screenshot FILE@FRAME", "--window WxH", "--fullscreen",
                             "--record FILE", "--replay FILE", "--dump-lua-api", "--help"}) {
        // The newline and two spaces tie the flag to the start of a line, and the trailing space
        // keeps it from matching a longer word.
        EXPECT_NE(r.out.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
    }
}

TEST_F(FrontEndBinaryTest, ScreenshotsAreWrittenAtTheirFramesAndLateOnesReported) {
    // The run has 20 frames, so 1 and 20 are the first and last that can be pictured, and 21 is
    // one too late. The late request is reported without failing the run.
    RunResult r =
        Luagame({"--frames", "20", "--screenshot", dir.File("a.png") + "@1", "--screenshot",
                 dir.File("shots/b.png") + "@20", "--screenshot", dir.File("c.png") + "@21"});
    EXPECT_EQ(r.code, 0) << r.err;
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(Read("a.png").substr(1, 3), "PNG");
    EXPECT_EQ(Read("shots/b.png").substr(1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.png")));
    EXPECT_NE((r.out + r.err).find("c.png of frame 21 not taken: the run ended at frame 20"),
              std::string::npos)
        << r.out << r.err;
}

TEST_F(FrontEndBinaryTest, AReplayOfAnAutoplayRunGivesTheSameSummaryAndPictures) {
    // The autoplay taps through the same input path as a person, so its taps are recorded;
    // two levels in, with kills, so the replay has a fight to get wrong.
    const std::string rec = dir.File("run.rec");
    RunResult first = Luagame(
        {"--autoplay", "--frames", "2400", "--record", rec, "--screenshot",
         dir.File("first-a.png") + "@300", "--screenshot", dir.File("first-b.png") + "@2300"},
        "recorded");
    ASSERT_EQ(first.code, 0) << first.err;
    std::string recording = Read("run.rec");
    // rfind with position 0 matches only at the very start, so this checks that the recording
    // begins with its version line and then the seed.
    EXPECT_EQ(recording.rfind("luagame-input 1\nseed ", 0), 0u) << recording;
    EXPECT_NE(recording.find("\npointer "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nend 2400\n"), std::string::npos) << recording;
    // The text must be absent: a run without kills would leave the replay too little to prove.
    EXPECT_EQ(SummaryOf(first.out).find("\"kills\":0"), std::string::npos) << first.out;
    ASSERT_EQ(Read("first-b.png").substr(1, 3), "PNG");

    // The replay takes its length from the recording.
    RunResult again = Luagame({"--replay", rec, "--screenshot", dir.File("again-a.png") + "@300",
                               "--screenshot", dir.File("again-b.png") + "@2300"},
                              "replayed");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.out), SummaryOf(first.out));
    // Whole files are compared byte for byte, at an early frame and again near the end, where any
    // drift would have had time to build up.
    EXPECT_EQ(Read("again-a.png"), Read("first-a.png"));
    EXPECT_EQ(Read("again-b.png"), Read("first-b.png"));
}

TEST_F(FrontEndBinaryTest, ABadReplayFileStopsTheRunWithTheReason) {
    // Only the third line is bad: frames count from 1, so 0 is refused, and the message must name
    // the file, the line and the value. The temporary stream closes here, before the binary reads
    // the file.
    std::ofstream(dir.File("bad.rec")) << "luagame-input 1\nseed 1\nkey 0 a down\n";
    RunResult r = Luagame({"--replay", dir.File("bad.rec")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.rec: line 3: bad frame number '0'"), std::string::npos) << r.err;
    // A file that is not there ends with the same exit code 2 as a malformed one; only the message
    // tells them apart.
    RunResult missing = Luagame({"--replay", dir.File("none.rec")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace desktop
