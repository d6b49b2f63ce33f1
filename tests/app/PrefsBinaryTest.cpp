// The stored preferences of a real run while another process holds their lock.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/prefs/Prefs.h"
#include "support/Luagame.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

// Waits for `fragment` to appear in the file, or for the run to end; false on neither
// within the time-out (generous: this is a bound, not a measure).
bool WaitForText(const std::string& file, const std::string& fragment, pid_t pid) {
    // The steady clock keeps the time-out right even if the system time is changed during the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        // The whole file is read again on each pass, so a fragment written in two pieces is still
        // found.
        if (testsupport::detail::ReadAll(file).find(fragment) != std::string::npos) {
            return true;
        }
        // WNOHANG makes this a poll that returns at once. A run found ended here is reaped by the
        // call, so its pid cannot be waited for again.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Two processes take turns through files: the run's error log tells the test that saving is
// delayed, and the "released" file tells the script that the lock is gone. One preference is set
// before that point and one after it.
TEST(PrefsBinaryTest, ChangesMadeWhileTheStoreIsLockedAreSavedOnceItIsFree) {
    testsupport::TempDir dir;
    const std::string prefs = dir.File("prefs.sqlite");
    { engine::Prefs create(prefs); }
    // GetFileText raises until the "released" file exists, so pcall turns the wait into one
    // attempt per frame. The three yields at the end give the store frames to catch up in before
    // "script done" is logged.
    const std::string body = R"(
        Prefs.SetInt("beforeRelease", 8)
        while not pcall(Util.GetFileText, released) do coroutine.yield() end
        Prefs.SetString("afterRelease", "kept")
        for i = 1, 3 do coroutine.yield() end
        Util.Log("script done")
    )";
    // Another connection holds the write lock until the run has said saving is delayed.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without needing a write first.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Lua's long brackets take the path literally, with no escaping.
    std::ofstream(dir.File("script.lua")) << "released = [[" << dir.File("released") << "]]\n"
                                          << body;
    const std::vector<std::string> args = {"--headless", "--data-dir", dir.File("data"),
                                           "--prefs",    prefs,        "--frames",
                                           "100000",     "--script",   dir.File("script.lua")};
    const std::string out = dir.File("out");
    const std::string err = dir.File("err");
    // Spawned rather than run to its end, because the lock has to be released while the run is
    // going.
    pid_t pid = testsupport::detail::Spawn(true, testsupport::LuagameBinary(), args, out, err);
    ASSERT_NE(pid, 0);
    const bool delayed = WaitForText(err, "saving is delayed", pid);
    // The lock goes before the file appears, so the script sets "afterRelease" only once the store
    // is free.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    std::ofstream(dir.File("released")) << "go";
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string log = testsupport::detail::ReadAll(out) + testsupport::detail::ReadAll(err);
    // Checked only after the run was let go and collected, so a failure leaves no child behind and
    // can show the full log.
    ASSERT_TRUE(delayed) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    // Caught up while the game ran, not only at its end.
    const size_t caughtUp = log.find("saving caught up");
    ASSERT_NE(caughtUp, std::string::npos) << log;
    EXPECT_LT(caughtUp, log.find("script done")) << log;
    EXPECT_EQ(log.find("will not be saved"), std::string::npos) << log;
    // A fresh instance reads what reached the file, not what the run held in memory.
    engine::Prefs reopened(prefs);
    EXPECT_EQ(reopened.GetInt("beforeRelease"), 8);
    EXPECT_EQ(reopened.GetString("afterRelease"), "kept");
    // The script never sets this key, so a value stored from outside the script is covered too.
    EXPECT_EQ(reopened.GetInt("UnPackCode"), 1);
}

TEST(PrefsBinaryTest, ChangesStillLockedAtTheEndFailTheRunWithAnError) {
    testsupport::TempDir dir;
    const std::string prefs = dir.File("prefs.sqlite");
    { engine::Prefs create(prefs); }
    std::ofstream(dir.File("script.lua")) << R"(Prefs.SetInt("lost", 1))";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // This call returns only when the run has ended, so the lock is held for the run's whole life
    // and no save can succeed.
    testsupport::LuagameRun r =
        testsupport::RunLuagame({"--headless", "--data-dir", dir.File("data"), "--prefs", prefs,
                                 "--script", dir.File("script.lua")});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_NE(r.code, 0) << r.Output();
    EXPECT_NE(r.err.find("changes are not saved, another process still holds the store's lock"),
              std::string::npos)
        << r.Output();
}

TEST(PrefsBinaryTest, ADamagedFileIsMovedAsideAndProgressIsSavedAgain) {
    testsupport::TempDir dir;
    const std::string prefs = dir.File("prefs.sqlite");
    // These bytes lack the header every SQLite database starts with, so the file cannot be opened
    // as one.
    std::ofstream(prefs, std::ios::binary) << std::string(3000, '\x7f');
    // The first run counts 0 + 1 = 1. The second logs "runs 2" only if that 1 was saved and read
    // back.
    std::ofstream(dir.File("count.lua")) << R"(
        Prefs.SetInt("runs", Prefs.GetInt("runs", 0) + 1)
        Util.Log("runs " .. Prefs.GetInt("runs")))";
    const std::vector<std::string> args = {
        "--headless", "--data-dir", dir.File("data"),     "--prefs",
        prefs,        "--script",   dir.File("count.lua")};
    testsupport::LuagameRun first = testsupport::RunLuagame(args);
    EXPECT_EQ(first.code, 0) << first.Output();
    const std::string moved = "moved it aside to " + prefs + ".damaged-";
    EXPECT_NE(first.err.find(moved), std::string::npos) << first.err;
    // The first and last match are the same position only when the message occurs once.
    EXPECT_EQ(first.err.find(moved), first.err.rfind(moved)) << "said once";
    EXPECT_EQ(first.err.find("memory only"), std::string::npos) << first.err;
    testsupport::LuagameRun second = testsupport::RunLuagame(args);
    EXPECT_EQ(second.code, 0) << second.Output();
    EXPECT_NE(second.err.find("runs 2"), std::string::npos) << second.err;
    EXPECT_EQ(second.err.find("Prefs " + prefs), std::string::npos) << second.err;
    size_t damaged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        // The comparison adds 1 or 0. One match after two runs means the second moved nothing
        // aside.
        damaged += entry.path().filename().string().starts_with("prefs.sqlite.damaged-");
    }
    EXPECT_EQ(damaged, 1u);
}

}  // namespace
}  // namespace luagame
