// What a script prints goes into the log, in order with it, and is out at once: a kill
// right after the print loses none of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/Luagame.h"
#include "support/TempDir.h"

namespace luagame::testing {
namespace {

using testsupport::operator+;

TEST(PrintBinaryTest, PrintedLinesAreLoggedInOrderAndSurviveAKill) {
    testsupport::TempDir dir;
    std::ofstream(dir.File("prints.lua")) << R"(
        print("printed first", 1, nil)
        Util.Log("logged between")
        print("printed last")
        while true do coroutine.yield() end
    )";
    const std::string out = dir.File("out"), err = dir.File("err");
    pid_t pid =
        testsupport::detail::Spawn(false, testsupport::LuagameBinary(),
                                   testsupport::HeadlessIn(dir.Path()) +
                                       std::vector<std::string>{"--script", dir.File("prints.lua")},
                                   out, err);
    ASSERT_GT(pid, 0);
    // Waits (bounded) for the last line, then kills the run at once.
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (log.find("printed last") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = testsupport::detail::ReadAll(err);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    log = testsupport::detail::ReadAll(err);
    const size_t first = log.find("[info] printed first\t1\tnil\n");
    const size_t between = log.find("[info] logged between\n");
    const size_t last = log.find("[info] printed last\n");
    ASSERT_NE(first, std::string::npos) << log;
    ASSERT_NE(between, std::string::npos) << log;
    ASSERT_NE(last, std::string::npos) << log;
    EXPECT_LT(first, between);
    EXPECT_LT(between, last);
    EXPECT_LT(log.find("Initialize OK!!!"), first) << "in order with the host's own lines";
    EXPECT_EQ(testsupport::detail::ReadAll(out), "") << "nothing printed apart from the log";
}

}  // namespace
}  // namespace luagame::testing
