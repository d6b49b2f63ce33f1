// A --record run killed with SIGKILL at seeded random moments, again and again: every
// recording it leaves replays, to its last recorded frame, and says when it was cut short.
//
// LUAGAME_KILL_RUNS sets the runs (a few by default; the CTest entry labelled "long" runs
// 100), LUAGAME_KILL_SEED the seed (printed, so a failure can be replayed).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "support/Luagame.h"
#include "support/TempDir.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::operator+;

int Runs() {
    const char* runs = std::getenv("LUAGAME_KILL_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

uint32_t Seed() {
    const char* seed = std::getenv("LUAGAME_KILL_SEED");
    return seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 20270103u;
}

// The frame a recording's text reaches: its end line's, else its last whole event line's
// (0 without one). A last line without its line feed is a cut write and does not count.
int64_t LastRecordedFrame(const std::string& text, bool& ended) {
    std::istringstream lines(text.substr(0, text.find_last_of('\n') + 1));
    std::string line;
    int64_t last = 0;
    ended = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        int64_t frame = 0;
        words >> kind;
        if ((kind == "key" || kind == "pointer" || kind == "focus" || kind == "end") &&
            words >> frame) {
            last = frame;
            ended = kind == "end";
        }
    }
    return last;
}

int64_t SummaryFrames(const std::string& out) {
    const std::string key = "{\"summary\":{\"frames\":";
    size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + key.size());
}

constexpr const char* kFrames = "30000";

TEST(RecordKillLoopTest, ARecordingKilledAnywhereReplaysToItsLastRecordedFrame) {
    auto args = [](const fs::path& state, const fs::path& rec) {
        return testsupport::HeadlessIn(state) + std::vector<std::string>{"--autoplay", "--frames",
                                                                         kFrames, "--record",
                                                                         rec.string()};
    };
    int whole = 0;
    {
        testsupport::TempDir once;
        auto start = std::chrono::steady_clock::now();
        auto r = testsupport::RunLuagame(args(once.Path(), once.Path() / "run.rec"));
        whole =
            std::max<int>(1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - start)
                                                  .count()));
        ASSERT_EQ(r.code, 0) << r.Output();
    }

    std::cout << "record: " << Runs() << " run(s), LUAGAME_KILL_SEED=" << Seed() << "\n";
    std::mt19937 random(Seed());
    int unopened = 0, cut = 0, complete = 0;
    for (int run = 0; run < Runs(); ++run) {
        testsupport::TempDir folder;
        const fs::path rec = folder.Path() / "run.rec";
        // Mostly inside the run, sometimes after it ended by itself.
        const int delay = std::uniform_int_distribution<int>(0, whole * 5 / 4)(random);
        pid_t pid = testsupport::SpawnLuagame(args(folder.Path() / "recorded", rec));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const std::string text = fs::exists(rec) ? Util::GetFileText(rec) : "";
        if (text.empty()) {
            ++unopened;  // killed before the recording's first write: nothing to replay
            continue;
        }
        bool ended = false;
        const int64_t last = LastRecordedFrame(text, ended);
        auto replay = testsupport::RunLuagame(testsupport::HeadlessIn(folder.Path() / "replayed") +
                                              std::vector<std::string>{"--replay", rec.string()});
        const std::string where = "run " + std::to_string(run) + ", killed at " +
                                  std::to_string(delay) + " ms, last frame " +
                                  std::to_string(last) + "\n";
        EXPECT_EQ(replay.code, 0) << where << replay.Output();
        EXPECT_EQ(SummaryFrames(replay.out), last) << where << replay.out;
        const bool warned =
            replay.err.find("the replayed recording has no end line") != std::string::npos;
        EXPECT_EQ(warned, !ended) << where << replay.err;
        if (!ended) {
            EXPECT_NE(replay.err.find("at frame " + std::to_string(last)), std::string::npos)
                << where << replay.err;
        }
        (ended ? complete : cut) += 1;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    std::cout << "record: " << cut << " kill(s) cut the recording short, " << complete
              << " came after the run's end, " << unopened
              << " before its first write; a whole run takes " << whole << " ms\n";
}

}  // namespace
}  // namespace luagame::testing
