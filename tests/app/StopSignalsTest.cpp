// SIGTERM and SIGINT end the built binary promptly with its summary printed, even while a
// frame never finishes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

// Declared here because POSIX leaves this declaration to the program. It is handed to posix_spawn
// so the child runs with this process's environment.
extern char** environ;

namespace luagame {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty string, so a failed expectation still prints and
// does not throw.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StopSignalsTest, ASignalEndsTheRunPromptlyWithTheSummaryEvenInAFrameThatNeverEnds) {
    struct Case {
        const char* name;
        int signal;
        const char* script;  // nullptr: a plain long run
        // A shell's convention for an end by signal, 128 plus the number: SIGTERM is 15, giving
        // 143, and SIGINT is 2, giving 130.
        int exitCode;
    };
    const Case cases[] = {
        {"SIGTERM, plain run", SIGTERM, nullptr, 143},
        {"SIGINT, plain run", SIGINT, nullptr, 130},
        {"SIGTERM, script in an endless loop", SIGTERM, "while true do end", 143},
        {"SIGINT, script in an endless loop calling the host", SIGINT,
         "while true do Util.md5('x') end", 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        // The script creates this file just before it enters its loop, which is how the parent
        // knows that the endless frame has begun.
        const fs::path marker = dir.Path() / "looping";
        std::vector<std::string> args = {std::string(LUAGAME_BINARY_DIR) + "/luagame",
                                         "--headless",
                                         "--frames",
                                         "10000000",
                                         "--data-dir",
                                         dir.File("data"),
                                         "--prefs",
                                         dir.File("prefs.sqlite")};
        if (c.script) {
            std::ofstream(dir.File("loop.lua"))
                << "local f = io.open('" << marker.string() << "', 'w') f:close()\n"
                << c.script << "\n";
            args.push_back("--script");
            args.push_back(dir.File("loop.lua"));
        }
        // The pointers refer to the strings inside args, so args must not grow or change from here
        // until the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Output goes to files rather than pipes, so the child cannot block on a full pipe while
        // the parent only polls for its end.
        posix_spawn_file_actions_addopen(&actions, 1, dir.File("out").c_str(), O_WRONLY | O_CREAT,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, dir.File("err").c_str(), O_WRONLY | O_CREAT,
                                         0644);
        pid_t pid = 0;
        // posix_spawn returns the error number itself and does not search PATH.
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Wait until the run is inside its endless frame (or a second into a plain run).
        const auto started = Clock::now();
        while (c.script && !fs::exists(marker) &&
               Clock::now() - started < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.script ? 200 : 1000));
        ASSERT_EQ(::kill(pid, c.signal), 0);
        const auto signalled = Clock::now();
        int status = 0;
        pid_t done = 0;
        // With WNOHANG the call answers 0 while the child still runs and its pid once it has
        // ended; only then does status hold a result.
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
               Clock::now() - signalled < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // SIGKILL cannot be caught, so the blocking wait returns and no child outlives its
        // temporary folder.
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "still running 10 s after the signal";
            continue;
        }
        EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(5));
        // A process killed by the signal's default action fails here: the program must catch the
        // signal and exit by itself with the code.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << ReadAll(dir.File("err"));
        EXPECT_NE(ReadAll(dir.File("out")).find(R"({"summary":{"frames":)"), std::string::npos)
            << ReadAll(dir.File("out"));
    }
}

}  // namespace
}  // namespace luagame
