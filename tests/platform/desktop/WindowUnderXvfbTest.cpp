// The windowed game on a virtual display, driven as a person would: clicks sent with
// xdotool on both halves of the window, keys, a resize to a letterboxed shape, then an
// interrupt. The run's recording shows what reached the engine, in design pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/InputRecording.h"
#include "app/PackagedCopy.h"
#include "support/TempDir.h"
#include "support/XvfbDisplay.h"

namespace desktop {
namespace {

using luagame::InputRecording;
using luagame::RecordedEvent;

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

bool HaveXdotool() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

class WindowUnderXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xvfb.available() || !HaveXdotool()) {
            GTEST_SKIP() << "Xvfb and xdotool are installed by scripts/setup";
        }
    }
    std::string Xdotool(const std::string& args) {
        return Shell("DISPLAY=" + xvfb.display() + " timeout 20 xdotool " + args + " 2>&1");
    }
    // Starts the game (the build's, or `binary`) in a window; returns its process id.
    pid_t StartGame(const std::string& extra, std::string binary = {}) {
        if (binary.empty()) {
            binary = std::string(LUAGAME_BINARY_DIR) + "/luagame";
        }
        std::vector<std::string> args = {binary,
                                         "--frames",
                                         "36000",
                                         "--data-dir",
                                         dir.File("data/"),
                                         "--prefs",
                                         dir.File("prefs.sqlite"),
                                         "--record",
                                         dir.File("run.rec")};
        std::istringstream words(extra);
        for (std::string w; words >> w;) {
            args.push_back(w);
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::string display = "DISPLAY=" + xvfb.display();
        // Sanitizer builds: the run's own sanitizer settings, but no leak check at exit. The
        // GL driver is unloaded when the window closes, so what it still holds shows as
        // leaked with no stack to suppress, and D-Bus keeps its connection to the end.
        // Memory errors (and undefined behaviour, where the options ask for it) still end it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const char* ubsan = std::getenv("UBSAN_OPTIONS");
        std::string asanOptions =
            "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
        std::string ubsanOptions = "UBSAN_OPTIONS=" + std::string(ubsan ? ubsan : "");
        std::vector<char*> env = {display.data(), asanOptions.data(), ubsanOptions.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = dir.File("out");
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
            pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    int Interrupt(pid_t pid) {
        ::kill(pid, SIGINT);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir.File(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits (a generous while) until `done` holds; false when it never did.
    template <class Condition>
    static bool WaitUntil(Condition done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Waits until the game's log says `line` (its frame loop is then taking input; a
    // click sent to a window that is mapped but not yet pumped can be lost under load).
    bool WaitForLog(const std::string& line) {
        return WaitUntil([&] { return Read("out").find(line) != std::string::npos; });
    }
    // Waits until the recording shows `count` pointer downs: the engine has applied them.
    bool WaitForDowns(size_t count) {
        return WaitUntil([&] {
            std::istringstream lines(Read("run.rec"));
            size_t downs = 0;
            for (std::string line; std::getline(lines, line);) {
                downs += line.rfind("pointer ", 0) == 0 && line.find(" down ") != std::string::npos;
            }
            return downs >= count;
        });
    }
    // Waits for the game to end by itself; its exit code, or -1 (and it is killed) when
    // it did not end in a generous while.
    int WaitForExit(pid_t pid) {
        int status = 0;
        if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    testsupport::XvfbDisplay xvfb;
    testsupport::TempDir dir;
};

// The pointer downs of a recording, in order.
std::vector<engine::Vector2> Downs(const InputRecording& r) {
    std::vector<engine::Vector2> downs;
    for (const RecordedEvent& e : r.events) {
        if (!e.isKey && !e.isFocus && e.pointer.phase == engine::PointerEvent::Phase::Down) {
            downs.push_back(e.pointer.position);
        }
    }
    return downs;
}

TEST_F(WindowUnderXvfbTest, ClicksAndKeysReachTheEngineInDesignPixels) {
    pid_t game = StartGame("--window 540x960");
    ASSERT_GT(game, 0);
    std::string window = Xdotool("search --sync --name '^LuaGame$' | head -1");
    ASSERT_FALSE(window.empty());
    window.erase(window.find_last_not_of("\n") + 1);
    ASSERT_TRUE(WaitForLog("MenuPanel open")) << Read("out");
    Xdotool("mousemove --window " + window + " 135 480 click 1");
    Xdotool("mousemove --window " + window + " 405 240 click 1");
    Xdotool("key a d Escape");
    // A square window letterboxes the design: 0.5625 pixels to a design pixel, bars at the
    // sides; a click lands through that mapping.
    // --sync: the click below is sent once the server has the new size, so the game
    // hears of the resize before the click.
    Xdotool("windowsize --sync " + window + " 1080 1080");
    Xdotool("mousemove --window " + window + " 540 810 click 1");
    EXPECT_TRUE(WaitForDowns(3)) << Read("run.rec");
    EXPECT_EQ(Interrupt(game), 130);

    std::string out = Read("out");
    EXPECT_NE(out.find("{\"summary\":"), std::string::npos) << out;
    std::string error;
    std::optional<InputRecording> r = InputRecording::Load(dir.File("run.rec"), error);
    ASSERT_TRUE(r) << error;
    EXPECT_TRUE(r->endFrame);
    std::vector<engine::Vector2> downs = Downs(*r);
    ASSERT_EQ(downs.size(), 3u) << Read("run.rec");
    EXPECT_NEAR(downs[0].x, 270, 2);  // left half
    EXPECT_NEAR(downs[0].y, 960, 2);
    EXPECT_NEAR(downs[1].x, 810, 2);  // right half, upper quarter (origin bottom left)
    EXPECT_NEAR(downs[1].y, 1440, 2);
    EXPECT_NEAR(downs[2].x, 540, 2);  // the middle of the letterboxed design
    EXPECT_NEAR(downs[2].y, 480, 2);
    std::string keys;
    for (const RecordedEvent& e : r->events) {
        if (e.isKey && e.key.down) {
            keys += std::string(engine::KeyCodeName(e.key.key)) + " ";
        }
    }
    EXPECT_EQ(keys, "a d escape ");

    // The window run kept the fixed frame time, so a headless replay from the same start
    // ends in the same state.
    // The summary line alone: log lines of the shut-down follow it in the merged output.
    size_t at = out.find("{\"summary\":");
    std::string summary = at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    std::string replay =
        Shell(std::string("timeout 120 '") + LUAGAME_BINARY_DIR + "/luagame' --data-dir '" +
              dir.File("replay/data/") + "' --prefs '" + dir.File("replay/prefs.sqlite") +
              "' --replay '" + dir.File("run.rec") + "' 2>/dev/null");
    at = replay.find("{\"summary\":");
    EXPECT_EQ(at == std::string::npos ? "" : replay.substr(at, replay.find('\n', at) - at),
              summary);
    EXPECT_NE(summary.find("\"frames\":" + std::to_string(*r->endFrame)), std::string::npos)
        << summary;
}

// A window run holds the game's 60 frames per second and keeps the screen awake, as the
// game's start-up asks; an unpaced loop would run thousands of frames in the same time.
TEST_F(WindowUnderXvfbTest, TheErrorScreenCopiesItsReportOnAKeyOrAClick) {
    luagame::testing::PackagedCopy copy(dir.Path() / "game");
    copy.EditScript("Logic/Game.lua", "function Game.OnInitOK()\n",
                    "function Game.OnInitOK()\n    error(\"stopped in a window\")\n");
    copy.Pack();
    pid_t game = StartGame("--window 540x960", copy.binary().string());
    ASSERT_GT(game, 0);
    std::string window = Xdotool("search --sync --name '^LuaGame$' | head -1");
    ASSERT_FALSE(window.empty());
    window.erase(window.find_last_not_of("\n") + 1);
    ASSERT_TRUE(WaitForLog("the error report is in ")) << Read("out");
    Xdotool("key --window " + window + " c");
    ASSERT_TRUE(WaitForLog("the error report is on the clipboard (key C)")) << Read("out");
    Xdotool("mousemove --window " + window + " 270 480 click 1");
    ASSERT_TRUE(WaitForLog("the error report is on the clipboard (click)")) << Read("out");
    EXPECT_EQ(Interrupt(game), 130);
    const std::string out = Read("out");
    EXPECT_NE(out.find("stopped in a window"), std::string::npos) << out;
    EXPECT_EQ(out.find("cannot copy the error report"), std::string::npos) << out;
}

TEST_F(WindowUnderXvfbTest, AWindowRunIsPacedAndNeverSleeps) {
    // A paced frame is never due sooner than a 60th of a second after the one before,
    // so 120 frames take at least 118/60 s however busy the machine is.
    const int frames = 120;
    auto started = std::chrono::steady_clock::now();
    pid_t game = StartGame("--window 270x480 --frames " + std::to_string(frames));
    ASSERT_GT(game, 0);
    EXPECT_EQ(WaitForExit(game), 0) << Read("out");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::string error;
    std::optional<InputRecording> r = InputRecording::Load(dir.File("run.rec"), error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->endFrame);
    EXPECT_EQ(*r->endFrame, frames);
    EXPECT_GE(seconds, (frames - 2) / 60.0) << frames << " frames in " << seconds << " s";
    EXPECT_NE(Read("out").find("screen saver off: the game never sleeps"), std::string::npos)
        << Read("out");
}

}  // namespace
}  // namespace desktop
