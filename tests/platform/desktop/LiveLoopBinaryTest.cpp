// --watch through the binary: a headless run on a copy of content-src picks up a script
// edit, logs a script that does not compile (naming the file and line) and runs on, and
// comes back with the next good save.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/Luagame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

using testsupport::operator+;

namespace {

// Waits (up to a minute) until `file` holds `text` after byte `from`; the offset just
// past it, or npos.
size_t WaitForText(const fs::path& file, const std::string& text, size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = testsupport::detail::ReadAll(file.string());
        if (size_t at = log.find(text, from); at != std::string::npos) {
            return at + text.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string::npos;
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << file;
}

class RunningGame {
public:
    explicit RunningGame(pid_t pid) : pid_(pid) {}
    ~RunningGame() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Alive() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // SIGTERM, then its exit code.
    int Stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
};

// A copy of content-src whose Game.OnInitOK log line can be replaced.
struct WatchedCopy {
    WatchedCopy() {
        fs::copy(fs::path(LUAGAME_SOURCE_DIR) / "content-src", source, fs::copy_options::recursive);
        original = testsupport::detail::ReadAll(game.string());
        at = original.find(line);
    }
    std::string WithLine(const std::string& replacement) const {
        return original.substr(0, at) + replacement + original.substr(at + line.size());
    }
    // Paced at the game's 60 frames a second, as a developer runs it.
    pid_t Start() const {
        return testsupport::detail::Spawn(
            false, testsupport::LuagameBinary(),
            {"--headless", "--watch", source.string(), "--data-dir",
             (root.Path() / "data").string(), "--prefs", (root.Path() / "prefs.sqlite").string()},
            (root.Path() / "out").string(), log.string());
    }
    std::string Log() const { return testsupport::detail::ReadAll(log.string()); }

    testsupport::TempDir root;
    const fs::path source = root.Path() / "content-src";
    const fs::path game = source / "lua" / "Logic" / "Game.lua";
    const fs::path log = root.Path() / "err";
    const std::string line = "Util.Log(\"Game.OnInitOK: the scripts own the flow\")";
    std::string original;
    size_t at = std::string::npos;
};

}  // namespace

TEST(LiveLoopBinaryTest, EditBreakAndFixAScriptWhileTheGameRuns) {
    WatchedCopy copy;
    ASSERT_NE(copy.at, std::string::npos) << "the demo's Game.lua changed; update this test";
    const std::string& original = copy.original;
    const size_t at = copy.at;
    const fs::path& game = copy.game;
    const fs::path& log = copy.log;
    auto withLine = [&](const std::string& replacement) { return copy.WithLine(replacement); };
    const pid_t pid = copy.Start();
    ASSERT_GT(pid, 0);
    RunningGame running(pid);

    // The first start runs the watched folder's own content.
    size_t seen = WaitForText(log, "Game.OnInitOK: the scripts own the flow", 0);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());

    Write(game, withLine("Util.Log(\"live edit one\")"));
    seen = WaitForText(log, "live edit one", seen);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());

    // Does not compile: the file and its line are named, and the game runs on.
    const size_t lineNumber = std::count(original.begin(), original.begin() + at, '\n') + 1;
    Write(game, withLine("Util.Log(\"live edit two\""));
    seen = WaitForText(log, "lua/Logic/Game.lua:", seen);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());
    seen = WaitForText(log, "(to close '(' at line " + std::to_string(lineNumber) + ")", seen);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());
    seen = WaitForText(log, "the game runs on as it was until the next good save", seen);
    ASSERT_NE(seen, std::string::npos);
    // On the error screen too, whose report is written beside the data path.
    EXPECT_NE(WaitForText(copy.root.Path() / "data.error.txt", "lua/Logic/Game.lua:", 0),
              std::string::npos);
    EXPECT_TRUE(running.Alive());

    Write(game, withLine("Util.Log(\"live edit three\")"));
    seen = WaitForText(log, "live edit three", seen);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());
    EXPECT_EQ(testsupport::detail::ReadAll(log.string()).find("live edit two"), std::string::npos)
        << "the broken build ran";

    // Compiles, but raises as the game starts: reported, and the run goes on.
    Write(game, withLine("error(\"live edit four fails\")"));
    seen = WaitForText(log, "live edit four fails", seen);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());
    EXPECT_TRUE(running.Alive());
    Write(game, withLine("Util.Log(\"live edit five\")"));
    seen = WaitForText(log, "live edit five", seen);
    ASSERT_NE(seen, std::string::npos) << testsupport::detail::ReadAll(log.string());
    const std::string text = testsupport::detail::ReadAll(log.string());
    // Stopped by SIGTERM, as Ctrl+C stops a developer's run: 128 + 15.
    EXPECT_EQ(running.Stop(), 143) << text;
}

TEST(LiveLoopBinaryTest, AFirstBuildThatFailsStartsThePackagedGameUntilAGoodSave) {
    WatchedCopy copy;
    ASSERT_NE(copy.at, std::string::npos) << "the demo's Game.lua changed; update this test";
    Write(copy.game, copy.WithLine("Util.Log(\"never built\""));
    const pid_t pid = copy.Start();
    ASSERT_GT(pid, 0);
    RunningGame running(pid);
    size_t seen = WaitForText(copy.log, "lua/Logic/Game.lua:", 0);
    ASSERT_NE(seen, std::string::npos) << copy.Log();
    seen = WaitForText(copy.log, "the game starts on the build's packaged content", seen);
    ASSERT_NE(seen, std::string::npos) << copy.Log();
    // The build's own content (of content-src as packed) runs meanwhile.
    seen = WaitForText(copy.log, "Game.OnInitOK: the scripts own the flow", seen);
    ASSERT_NE(seen, std::string::npos) << copy.Log();
    Write(copy.game, copy.WithLine("Util.Log(\"built at last\")"));
    seen = WaitForText(copy.log, "built at last", seen);
    ASSERT_NE(seen, std::string::npos) << copy.Log();
    EXPECT_EQ(copy.Log().find("never built"), std::string::npos);
}

TEST(LiveLoopBinaryTest, AFolderThatIsNotThereIsRefused) {
    testsupport::TempDir root;
    const auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(root.Path()) +
        std::vector<std::string>{"--watch", (root.Path() / "missing").string()});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("missing: not a folder"), std::string::npos) << run.err;
}
