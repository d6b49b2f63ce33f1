// The binary on data paths that are mount points of their own: read-only ones, and ones
// whose folder cannot be renamed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/Luagame.h"
#include "support/MountedRun.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

namespace fs = std::filesystem;
using testsupport::LuagameRun;

size_t Count(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos;
         at = text.find(fragment, at + fragment.size())) {
        ++n;
    }
    return n;
}

class DataPathMountTest : public ::testing::Test {
protected:
    // The data path lies in `mounted`; the stored preferences stay writable outside it.
    std::vector<std::string> Args(const std::string& prefs = "prefs.sqlite") {
        return {"--headless",    "--data-dir", data.string(),        "--prefs",
                dir.File(prefs), "--script",   dir.File("check.lua")};
    }
    void SetUp() override {
        fs::create_directories(mounted);
        // Runs once the game's scripts have started; its end ends the run.
        std::ofstream(dir.File("check.lua")) << "assert(Game and Game.OnInitOK)\n"
                                                "print('scripts running')\n";
    }
    testsupport::TempDir dir;
    fs::path mounted = dir.Path() / "mounted";
    fs::path data = mounted / "luagame";
};

TEST_F(DataPathMountTest, AReadOnlyDataPathRunsOnTheInstalledContent) {
    LuagameRun install = testsupport::RunLuagame(Args());
    ASSERT_EQ(install.code, 0) << install.Output();
    ASSERT_TRUE(fs::is_regular_file(data / "files.txt"));
    auto ro = testsupport::RunLuagameWithMount(mounted, true, Args());
    if (!ro.permitted) {
        GTEST_SKIP() << ro.why;
    }
    const std::string log = ro.run.Output();
    EXPECT_EQ(ro.run.code, 0) << log;
    EXPECT_NE(log.find("scripts running"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "is read-only"), 1u) << log;
    EXPECT_NE(log.find("running on the content installed there"), std::string::npos) << log;
    EXPECT_EQ(log.find("this start exits"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unpacking"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;

    // With nothing installed there is nothing to run on: said plainly, and the run fails.
    fs::remove_all(data);
    auto empty = testsupport::RunLuagameWithMount(mounted, true, Args());
    ASSERT_TRUE(empty.permitted) << empty.why;
    EXPECT_NE(empty.run.code, 0);
    EXPECT_NE(empty.run.Output().find("is read-only and holds no installed content"),
              std::string::npos)
        << empty.run.Output();
}

TEST_F(DataPathMountTest, ADataPathThatIsAMountPointInstallsIntoIt) {
    fs::create_directories(data);
    for (const char* prefs : {"first.sqlite", "second.sqlite"}) {
        // A fresh preferences file makes the second start extract again over the first's.
        auto r = testsupport::RunLuagameWithMount(data, false, Args(prefs));
        if (!r.permitted) {
            GTEST_SKIP() << r.why;
        }
        SCOPED_TRACE(prefs);
        const std::string log = r.run.Output();
        EXPECT_EQ(r.run.code, 0) << log;
        EXPECT_NE(log.find("Unpacking: 1/"), std::string::npos) << log;
        EXPECT_NE(log.find("replacing what it holds instead"), std::string::npos) << log;
        EXPECT_NE(log.find("scripts running"), std::string::npos) << log;
        EXPECT_EQ(log.find("reinstall"), std::string::npos) << log;
        std::set<std::string> beside;
        for (const auto& entry : fs::directory_iterator(mounted)) {
            beside.insert(entry.path().filename().string());
        }
        EXPECT_EQ(beside, (std::set<std::string>{"luagame", "luagame.lock"}));
        EXPECT_TRUE(fs::is_regular_file(data / "files.txt"));
        for (const auto& entry : fs::directory_iterator(data)) {
            EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
        }
    }
}

}  // namespace
}  // namespace luagame
