// --record and --replay of the binary where things go wrong: a full disk under the
// recording, a folder that cannot take it, a replay on content other than the recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/ContentFiles.h"
#include "support/LimitedRun.h"
#include "support/Luagame.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using testsupport::operator+;
using RunResult = testsupport::LuagameRun;

class RecordBinaryTest : public ::testing::Test {
protected:
    // The binary with the data and preferences under `state`.
    std::vector<std::string> In(const std::string& state, const std::vector<std::string>& args) {
        return testsupport::HeadlessIn(dir.Path() / state) + args;
    }
    std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
    testsupport::TempDir dir;
};

TEST_F(RecordBinaryTest, AFullDiskUnderTheRecordingIsAnErrorAndAFailedExit) {
    // The content is installed first (a script ends that run once the start is through),
    // so only the recording and the preferences meet the limit. The limit leaves room for
    // the preferences' 32 KB shared-memory file; the autoplay taps of 120,000 frames make
    // about 80 KB of recording.
    std::ofstream(dir.File("started.lua")) << "print('started')\n";
    RunResult installed = testsupport::RunLuagame(In("run", {"--script", dir.File("started.lua")}));
    ASSERT_NE(installed.err.find("started"), std::string::npos) << installed.Output();
    const std::string rec = dir.File("run.rec");
    constexpr rlim_t kLimit = 40000;
    RunResult full = testsupport::RunLuagameWithFileSizeLimit(
        In("run", {"--autoplay", "--frames", "120000", "--record", rec}), kLimit);
    EXPECT_NE(full.code, 0) << full.out;
    EXPECT_NE(full.out.find("cannot write the input recording " + rec + ": File too large"),
              std::string::npos)
        << full.out;
    EXPECT_LE(fs::file_size(rec), kLimit);

    // What reached the disk still replays, as a recording cut short does.
    RunResult replay = testsupport::RunLuagame(In("replay", {"--replay", rec}));
    EXPECT_EQ(replay.code, 0) << replay.Output();
    EXPECT_NE(replay.err.find("the replayed recording has no end line"), std::string::npos)
        << replay.err;
}

TEST_F(RecordBinaryTest, AFolderThatCannotTakeTheRecordingStopsTheStartAndNothingIsMade) {
    std::ofstream(dir.File("plain")) << "x";
    struct Case {
        std::string rec;
        std::string error;
    };
    const std::string missing = dir.File("missing/deeper");
    for (const Case& c : std::vector<Case>{
             {missing + "/run.rec", "no such folder " + missing},
             {dir.File("plain") + "/run.rec", dir.File("plain") + " is not a folder"},
         }) {
        RunResult r = testsupport::RunLuagame(In("run", {"--frames", "5", "--record", c.rec}));
        EXPECT_EQ(r.code, 2) << c.rec << "\n" << r.Output();
        EXPECT_NE(r.err.find("--record " + c.rec + ": " + c.error), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir.File("missing")));
    EXPECT_FALSE(fs::exists(dir.Path() / "run" / "data")) << "the start went on";

    testsupport::ReadOnlyFolder locked(dir.Path() / "locked");
    if (!locked.ready()) {
        GTEST_SKIP() << locked.why() << ": the read-only folder is not tried";
    }
    const std::string rec = dir.File("locked/run.rec");
    RunResult r = testsupport::RunLuagame(In("run", {"--frames", "5", "--record", rec}));
    EXPECT_EQ(r.code, 2) << r.Output();
    EXPECT_NE(r.err.find("--record " + rec + ": cannot write in " + dir.File("locked")),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(rec));
}

TEST_F(RecordBinaryTest, AReplayOnOtherContentWarnsOnceAndStillPlays) {
    const std::string rec = dir.File("run.rec");
    RunResult first =
        testsupport::RunLuagame(In("recorded", {"--autoplay", "--frames", "900", "--record", rec}));
    ASSERT_EQ(first.code, 0) << first.Output();
    // The fingerprint is the packaged manifest's MD5: it names every content file's MD5.
    auto packaged =
        content::Md5File(fs::path(LUAGAME_BINARY_DIR) / "StreamingAssets" / "files.txt");
    ASSERT_TRUE(packaged.ok()) << packaged.error();
    const std::string recording = Read(rec);
    const std::string line = "\ncontent " + packaged.value() + "\n";
    ASSERT_NE(recording.find(line), std::string::npos) << recording;

    const std::string warning = "the replayed recording was made on other content";
    struct Case {
        const char* what;
        std::string text;
        size_t warnings;
    };
    std::string other = recording;
    other.replace(recording.find(line), line.size(), "\ncontent 0123456789abcdef\n");
    std::string older = recording;
    older.replace(recording.find(line), line.size(), "\n");
    for (const Case& c : {Case{"as recorded", recording, 0}, Case{"other content", other, 1},
                          Case{"from before fingerprints", older, 0}}) {
        std::ofstream(rec, std::ios::binary | std::ios::trunc) << c.text;
        RunResult replay = testsupport::RunLuagame(In(c.what, {"--replay", rec}));
        EXPECT_EQ(replay.code, 0) << c.what << "\n" << replay.Output();
        EXPECT_EQ(Count(replay.err, warning), c.warnings) << c.what << "\n" << replay.err;
        EXPECT_EQ(testsupport::SummaryText(replay.out), testsupport::SummaryText(first.out))
            << c.what;
    }
}

}  // namespace
}  // namespace desktop
