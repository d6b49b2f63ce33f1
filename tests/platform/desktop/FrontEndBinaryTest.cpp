// The binary's front-end flags end to end, headless: --help, --screenshot, --record,
// --replay, the checks of the command line's numbers, and the pace of a run with no end.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/FileSizeLimit.h"
#include "support/Luagame.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

using RunResult = testsupport::LuagameRun;

// Runs the real binary as a child process and judges it by exit code, output and files left
// behind. The codes checked here are 0 for a completed run, 1 for a run whose screenshot could not
// be written, 2 for a command line or replay file refused, and 130 for a run stopped by Ctrl+C.
class FrontEndBinaryTest : public ::testing::Test {
protected:
    // Runs the binary with fresh data and preferences under `state` (a run's own start).
    RunResult Luagame(const std::vector<std::string>& args, const std::string& state = "run") {
        using testsupport::operator+;
        // The vectors joined here are standard types, so lookup by argument would not find the
        // support namespace's operator; hence the using declaration.
        return testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path() / state) + args);
    }
    // Opened in binary mode so that pictures can be compared byte for byte. A file that cannot be
    // opened reads as empty text.
    std::string Read(const std::string& name) {
        std::ifstream in(dir.File(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testsupport::TempDir dir;
};

TEST_F(FrontEndBinaryTest, HelpListsEveryFlagOnItsOwnLine) {
    RunResult r = Luagame({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* flag :
         {"--headless", "--frames N", "--seconds S", "--data-dir DIR", "--prefs FILE",
          "--settings FILE", "--autoplay", "--script FILE", "--screenshot FILE@FRAME",
          "--window WxH", "--fullscreen", "--record FILE", "--replay FILE", "--dump-lua-api",
          "--help", "--fast"}) {
        // The newline and two spaces pin the flag to the start of a line, and the space after it
        // keeps a longer name from matching.
        EXPECT_NE(r.out.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
    }
}

TEST_F(FrontEndBinaryTest, ScreenshotsAreWrittenAtTheirFramesAndLateOnesReported) {
    // The folder has to exist beforehand, because a screenshot into a missing folder is refused.
    std::filesystem::create_directories(dir.Path() / "shots");
    // Frames count from 1, so in a run of 20 frames @1 is the first, @20 the last and @21 one too
    // late.
    RunResult r =
        Luagame({"--frames", "20", "--screenshot", dir.File("a.png") + "@1", "--screenshot",
                 dir.File("shots/b.png") + "@20", "--screenshot", dir.File("c.png") + "@21"});
    // A screenshot whose frame never came is reported but does not fail the run.
    EXPECT_EQ(r.code, 0) << r.err;
    // A PNG file begins with one non-text byte followed by the letters PNG, so the check skips the
    // first byte.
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
    // The recorded and the replayed run use separate state folders, so the replay cannot lean on
    // data or preferences the first run left.
    RunResult first = Luagame(
        {"--autoplay", "--frames", "2400", "--record", rec, "--screenshot",
         dir.File("first-a.png") + "@300", "--screenshot", dir.File("first-b.png") + "@2300"},
        "recorded");
    ASSERT_EQ(first.code, 0) << first.err;
    std::string recording = Read("run.rec");
    // Finding the text at position 0 makes this a test of how the recording starts; the seed's
    // value is left open.
    EXPECT_EQ(recording.rfind("luagame-input 1\nseed ", 0), 0u) << recording;
    EXPECT_NE(recording.find("\npointer "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nend 2400\n"), std::string::npos) << recording;
    // With no kills the summaries could agree without any fight having been replayed.
    EXPECT_EQ(testsupport::SummaryText(first.out).find("\"kills\":0"), std::string::npos)
        << first.out;
    // Checked before the comparison further down, since two missing pictures would both read as
    // empty and count as equal.
    ASSERT_EQ(Read("first-b.png").substr(1, 3), "PNG");

    // The replay takes its length from the recording.
    RunResult again = Luagame({"--replay", rec, "--screenshot", dir.File("again-a.png") + "@300",
                               "--screenshot", dir.File("again-b.png") + "@2300"},
                              "replayed");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(testsupport::SummaryText(again.out), testsupport::SummaryText(first.out));
    // Whole files are compared, so a single differing pixel early or late in the run fails the
    // test.
    EXPECT_EQ(Read("again-a.png"), Read("first-a.png"));
    EXPECT_EQ(Read("again-b.png"), Read("first-b.png"));
}

TEST_F(FrontEndBinaryTest, ABadReplayFileStopsTheRunWithTheReason) {
    // The first two lines are valid, so reading gets as far as the third, where frame 0 is
    // refused.
    std::ofstream(dir.File("bad.rec")) << "luagame-input 1\nseed 1\nkey 0 a down\n";
    RunResult r = Luagame({"--replay", dir.File("bad.rec")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.rec: line 3: bad frame number '0'"), std::string::npos) << r.err;
    RunResult missing = Luagame({"--replay", dir.File("none.rec")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
}

TEST_F(FrontEndBinaryTest, AScreenshotThatCannotBeWrittenWholeFailsTheRunAndLeavesNoFile) {
    // Content and preferences in place first, so the only large write is the picture.
    ASSERT_EQ(Luagame({"--frames", "3"}, "full").code, 0);
    RunResult r;
    {
        // The limit ends with this block, so it holds for the run inside but not for the checks
        // after it.
        testsupport::FileSizeLimit fullDisk(40000);  // a picture of the design is larger
        r = Luagame({"--frames", "3", "--screenshot", dir.File("shot.png") + "@2"}, "full");
    }
    // The run itself went ahead and only the picture failed, hence 1 and not the 2 of a refused
    // command line.
    EXPECT_EQ(r.code, 1) << r.Output();
    EXPECT_NE(r.err.find("cannot write the screenshot " + dir.File("shot.png") +
                         ": write failed: File too large"),
              std::string::npos)
        << r.err;
    // The line that announces a finished screenshot must not appear for one that failed.
    EXPECT_EQ(r.Output().find("screenshot of frame 2:"), std::string::npos) << r.Output();
    // Looks for any name containing "shot", so a partly written file under a temporary name would
    // be caught as well.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find("shot"), std::string::npos)
            << "left behind: " << entry.path();
    }
}

TEST_F(FrontEndBinaryTest, AScreenshotIntoAMissingOrReadOnlyFolderIsRefusedBeforeTheRun) {
    // Two levels are missing, so the later check also shows that the refusal created neither of
    // them.
    const std::string missing = dir.File("nothere/deeper/s.png");
    RunResult r = Luagame({"--frames", "3", "--screenshot", missing + "@2"});
    EXPECT_EQ(r.code, 2) << r.Output();
    EXPECT_NE(
        r.err.find("--screenshot " + missing + ": no such folder " + dir.File("nothere/deeper")),
        std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nothere"));
    // The summary is printed by a run that took place, so its absence shows that the refusal came
    // first.
    EXPECT_EQ(r.out.find("{\"summary\":"), std::string::npos) << "the run went ahead";

    testsupport::ReadOnlyFolder locked(dir.Path() / "locked");
    // Some users are not held back by folder permissions, and then there is nothing to test; the
    // missing-folder checks above have already run.
    if (!locked.ready()) {
        GTEST_SKIP() << "cannot make a read-only folder here";
    }
    const std::string shot = dir.File("locked/s.png");
    r = Luagame({"--frames", "3", "--screenshot", shot + "@2"});
    EXPECT_EQ(r.code, 2) << r.Output();
    EXPECT_NE(r.err.find("--screenshot " + shot + ": cannot write in " + dir.File("locked")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("{\"summary\":"), std::string::npos) << "the run went ahead";
}

TEST_F(FrontEndBinaryTest, CommandLineNumbersAreCheckedAndMeantExactly) {
    // In each case args[1] is the refused value, which also labels a failure.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The cases are a frame below the first, a width above the limit of 16384, and a size without
    // the x between its numbers.
    for (const Case& c : std::vector<Case>{
             {{"--screenshot", dir.File("s.png") + "@0"},
              "--screenshot frames count from 1 (the first frame), not '" + dir.File("s.png") +
                  "@0'"},
             {{"--window", "20000x100"}, "--window sides are 1 to 16384 points, not '20000x100'"},
             {{"--window", "20000by100"}, "--window takes WIDTHxHEIGHT, not '20000by100'"},
         }) {
        RunResult r = Luagame(c.args);
        EXPECT_EQ(r.code, 2) << c.args[1];
        // The program's name in front and the newline behind pin down the message to its end.
        EXPECT_NE(r.err.find("luagame: " + c.error + "\n"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("s.png")));
    }
    // At 60 frames a second 2.5 seconds are exactly 150 frames; the comma in the check below keeps
    // 1500 from matching.
    RunResult r = Luagame({"--seconds", "2.5", "--screenshot", dir.File("first.png") + "@1"});
    EXPECT_EQ(r.code, 0) << r.Output();
    EXPECT_NE(testsupport::SummaryText(r.out).find("\"frames\":150,"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("screenshot of frame 1: " + dir.File("first.png")), std::string::npos)
        << r.err;
}

// Started with its output going to files; returns when `text` is in them, or false after a
// generous while or when the run ended.
bool WaitForOutput(pid_t pid, const std::string& out, const std::string& err,
                   const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < until) {
        // Both files are read afresh on each round, so the text may turn up in either stream.
        if ((testsupport::detail::ReadAll(out) + testsupport::detail::ReadAll(err)).find(text) !=
            std::string::npos) {
            return true;
        }
        // WNOHANG only asks whether the run has ended, so the loop can give up early without
        // blocking on a live one.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(FrontEndBinaryTest, AHeadlessRunWithNoEndKeepsTheGamesPaceAndSaysHowToStop) {
    // The script counts the frames it sees, so the test knows some have passed.
    std::ofstream(dir.File("ticks.lua"))
        << "local n = 0\n"
           "while true do\n"
           "  coroutine.yield()\n"
           "  n = n + 1\n"
           "  if n % 30 == 0 then print('tick ' .. n) io.stdout:flush() end\n"
           "end\n";
    // No flag here gives the run an end, and the script loops for good, so only the signal below
    // stops it.
    const std::vector<std::string> args = {"--headless",
                                           "--data-dir",
                                           dir.File("paced/data"),
                                           "--prefs",
                                           dir.File("paced/prefs.sqlite"),
                                           "--script",
                                           dir.File("ticks.lua")};
    const std::string out = dir.File("paced.out"), err = dir.File("paced.err");
    auto started = std::chrono::steady_clock::now();
    // The run goes on in the background while its output collects in files that the test can poll.
    pid_t pid = testsupport::detail::Spawn(false, testsupport::LuagameBinary(), args, out, err);
    ASSERT_GT(pid, 0);
    bool told = WaitForOutput(pid, out, err, "press Ctrl+C to stop");
    // The script prints every 30 frames, so "tick 90" means it has seen 90 of them.
    bool ticked = told && WaitForOutput(pid, out, err, "tick 90");
    // Measured before the signal is sent; the frames made while stopping are covered by the slack
    // in the upper bound below.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string output =
        testsupport::detail::ReadAll(out) + testsupport::detail::ReadAll(err);
    // These checks wait until the child has been stopped and collected, so that a failure does not
    // leave it running.
    ASSERT_TRUE(told) << output;
    ASSERT_TRUE(ticked) << output;
    // The run must catch the signal and exit by itself with 130, which is 128 plus SIGINT's 2;
    // being killed by the signal would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << output;

    // At 60 frames a second the run can have made no more frames than the wall time
    // since its start allows (twice that, to be generous); an unpaced run makes
    // thousands a second.
    size_t at = output.find("{\"summary\":{\"frames\":");
    ASSERT_NE(at, std::string::npos) << output;
    // The searched text is 21 characters long, so the number starts right after it, and stol stops
    // at the first character that is not a digit.
    long frames = std::stol(output.substr(at + 21));
    EXPECT_GE(frames, 90);
    // After 3 seconds, for example, up to 370 frames are accepted: 2 * 60 * 3 + 10.
    EXPECT_LE(frames, 2 * 60 * seconds + 10) << "frames in " << seconds << " s";
    size_t told_at = output.find("press Ctrl+C to stop");
    EXPECT_EQ(output.find("press Ctrl+C to stop", told_at + 1), std::string::npos) << "said once";

    // With an end, or asked to go fast, it runs unpaced and says nothing of stopping.
    for (const char* flag : {"--frames", "--fast"}) {
        std::vector<std::string> limited = args;
        limited.push_back(flag);
        if (std::string(flag) == "--frames") {
            limited.push_back("3");
        } else {
            // --fast sets no end, so the endless script is replaced by one that returns after
            // three frames. The --frames case comes first and still uses the endless one.
            std::ofstream(dir.File("ticks.lua")) << "for i = 1, 3 do coroutine.yield() end\n";
        }
        RunResult r = testsupport::RunLuagame(limited);
        EXPECT_EQ(r.code, 0) << flag << r.Output();
        // Both runs end by themselves, so advice on how to stop them would be out of place.
        EXPECT_EQ(r.Output().find("Ctrl+C"), std::string::npos) << flag << r.Output();
    }
}

}  // namespace
}  // namespace desktop
