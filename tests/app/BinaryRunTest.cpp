// The built binary on a fresh data path: the first run extracts and starts the scripts,
// the second does not extract, and a run killed at any moment is followed by a start
// that finds complete content.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "StartupWorld.h"
#include "content/ContentManifest.h"
#include "content/ContentTestSupport.h"
#include "support/Luagame.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

using testsupport::HeadlessIn;
using testsupport::LuagameRun;
using testsupport::RunLuagame;

const fs::path kBinary = testsupport::LuagameBinary();

LuagameRun RunFrames(const fs::path& root, int frames, std::vector<std::string> extra = {},
                     const fs::path& binary = kBinary) {
    using testsupport::operator+;
    return RunLuagame(
        HeadlessIn(root) + std::vector<std::string>{"--frames", std::to_string(frames)} + extra,
        binary);
}

// A long run on the folders under `root`, to be killed.
pid_t SpawnLong(const fs::path& binary, const fs::path& root) {
    using testsupport::operator+;
    return testsupport::SpawnLuagame(
        HeadlessIn(root) + std::vector<std::string>{"--frames", "100000"}, binary);
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

void ExpectCompleteContent(const fs::path& data) {
    ASSERT_TRUE(fs::exists(data / "files.txt"));
    auto manifest = content::ContentManifest::Parse(Util::GetFileText(data / "files.txt"));
    ASSERT_TRUE(manifest.ok());
    for (const auto& entry : manifest.value().entries) {
        EXPECT_EQ(Util::md5file(data / entry.path), entry.md5) << entry.path;
    }
}

class BinaryRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBinary)) << "build the luagame binary first";
        ASSERT_TRUE(fs::exists(fs::path(LUAGAME_BINARY_DIR) / "StreamingAssets" / "files.txt"))
            << "pack the demo content first (every build does)";
    }
    testsupport::TempDir root;
};

TEST_F(BinaryRunTest, FirstRunExtractsSecondRunDoesNot) {
    // Runs once the scripts started: Game.OnInitOK must have closed the loading screen.
    const fs::path check = root.Path() / "loading_closed.lua";
    std::ofstream(check) << R"(
        local screen = DefultObjectManager.getInstance().LoadingRoot
        assert(not screen.activeSelf, "the loading screen is still shown")
        assert(not ManagerRegistry.GetManager("GameManager"):GetLoading().gameObject.activeSelf)
        print("loading screen closed")
    )";
    LuagameRun first = RunFrames(root.Path(), 600, {"--script", check.string()});
    EXPECT_EQ(first.code, 0) << first.Output();
    EXPECT_NE(first.Output().find("Unpacking: 1/"), std::string::npos) << first.Output();
    EXPECT_EQ(Occurrences(first.Output(), "Initialize OK!!!"), 1u) << first.Output();
    EXPECT_EQ(Occurrences(first.Output(), "Game.OnInitOK: the scripts own the flow"), 1u)
        << first.Output();
    EXPECT_NE(first.Output().find("loading screen closed"), std::string::npos) << first.Output();
    ExpectCompleteContent(root.Path() / "data");

    LuagameRun second = RunFrames(root.Path(), 60);
    EXPECT_EQ(second.code, 0) << second.Output();
    EXPECT_EQ(second.Output().find("Unpacking:"), std::string::npos) << second.Output();
    EXPECT_EQ(Occurrences(second.Output(), "Game.OnInitOK"), 1u) << second.Output();
}

TEST_F(BinaryRunTest, KilledRunsAreFollowedByCompleteContent) {
    // The demo content extracts in a few milliseconds, so kill at spread-out moments of
    // the first start, each time on a fresh data path, then start again.
    for (int delayMs : {0, 1, 2, 3, 5, 8, 12, 20}) {
        testsupport::TempDir run;
        pid_t pid = SpawnLong(kBinary, run.Path());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Whatever the moment, the data path is all of the content or none of it.
        if (fs::exists(run.Path() / "data" / "files.txt")) {
            ExpectCompleteContent(run.Path() / "data");
        }
        LuagameRun next = RunFrames(run.Path(), 120);
        EXPECT_EQ(next.code, 0) << next.Output();
        EXPECT_EQ(Occurrences(next.Output(), "Initialize OK!!!"), 1u) << delayMs << next.Output();
        ExpectCompleteContent(run.Path() / "data");
    }
}

// The demo content is too small to catch mid-way, so this start gets a large packaged
// set: a copy of the binary beside its own StreamingAssets (the binary looks for its
// packaged content and settings next to itself).
TEST_F(BinaryRunTest, KilledInTheMiddleOfAnExtractionIsFollowedByCompleteContent) {
    const fs::path source = root.Path() / "content-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    std::mt19937 random(7);
    for (int i = 0; i < 600; ++i) {
        const fs::path folder = source / "bundles" / ("big" + std::to_string(i % 60));
        fs::create_directories(folder);
        std::string bytes(64 * 1024, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        std::ofstream(folder / ("blob" + std::to_string(i) + ".bin"), std::ios::binary) << bytes;
    }
    const fs::path app = root.Path() / "app";
    fs::create_directories(app / "config");
    PackInto(source, app / "StreamingAssets");
    fs::copy_file(kBinary, app / "luagame");
    fs::copy_file(fs::path(LUAGAME_BINARY_DIR) / "config" / "settings.json",
                  app / "config" / "settings.json");
    const fs::path binary = app / "luagame";
    pid_t pid = SpawnLong(binary, root.Path());
    ASSERT_GT(pid, 0);
    // Wait until the extraction has staged some files, then kill it there.
    const fs::path staging = root.Path() / "data.staging";
    bool caught = false;
    for (int i = 0; i < 2000 && !caught; ++i) {
        std::error_code ec;
        // Some asset bundles staged, but not all of them.
        size_t staged = 0;
        for (auto it = fs::directory_iterator(staging, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            staged += it->path().extension() == ".unity3d";
        }
        caught = staged >= 5;
        if (!caught) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(caught) << "the extraction was never seen in progress";
    // Killed with most bundles still to go: nothing may look installed yet. (Should a
    // very slow machine finish first, the set must at least be whole.)
    if (fs::exists(root.Path() / "data" / "files.txt")) {
        ExpectCompleteContent(root.Path() / "data");
    }

    LuagameRun next = RunFrames(root.Path(), 300, {}, binary);
    EXPECT_EQ(next.code, 0) << next.Output();
    EXPECT_EQ(Occurrences(next.Output(), "Initialize OK!!!"), 1u) << next.Output();
    ExpectCompleteContent(root.Path() / "data");
    EXPECT_EQ(Util::GetFileText(root.Path() / "data" / "files.txt"),
              Util::GetFileText(app / "StreamingAssets" / "files.txt"));
    EXPECT_FALSE(fs::exists(staging));
}

// Damaged packaged content ends a headless start with exit code 1 and the reason, instead
// of a loading screen nobody sees.
TEST_F(BinaryRunTest, DamagedPackagedContentEndsAHeadlessRunWithTheReason) {
    const fs::path app = root.Path() / "app";
    fs::create_directories(app / "config");
    PackInto(DemoContentSource(), app / "StreamingAssets");
    fs::remove(app / "StreamingAssets" / "lua" / "lua_logic.unity3d");
    fs::copy_file(kBinary, app / "luagame");
    fs::copy_file(fs::path(LUAGAME_BINARY_DIR) / "config" / "settings.json",
                  app / "config" / "settings.json");
    LuagameRun run = RunFrames(root.Path(), 100000, {}, app / "luagame");
    EXPECT_EQ(run.code, 1) << run.Output();
    EXPECT_NE(run.Output().find("The game's content is damaged"), std::string::npos)
        << run.Output();
    EXPECT_NE(run.Output().find("lua/lua_logic.unity3d"), std::string::npos) << run.Output();
    EXPECT_FALSE(fs::exists(root.Path() / "data" / "files.txt"));
}

// Two starts on one data path once cleared each other's staging folder and both failed.
// The second now says that another one runs and exits; the first goes on undisturbed.
TEST_F(BinaryRunTest, ASecondStartOnTheSameDataPathExitsAndLeavesTheFirstAlone) {
    pid_t first = SpawnLong(kBinary, root.Path());
    ASSERT_NE(first, 0);
    // It holds the lock once it works on the content.
    for (int i = 0; i < 500 && !fs::exists(root.Path() / "data.staging") &&
                    !fs::exists(root.Path() / "data" / "files.txt");
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    LuagameRun second = RunFrames(root.Path(), 60);
    EXPECT_EQ(second.code, 1) << second.Output();
    EXPECT_NE(second.Output().find("another start of the game is running on the data path"),
              std::string::npos)
        << second.Output();
    EXPECT_EQ(second.Output().find("Unpacking:"), std::string::npos) << second.Output();
    // The first extracts and starts as if alone.
    for (int i = 0; i < 500 && !fs::exists(root.Path() / "data" / "files.txt"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0) << "the first start is still running";
    ::kill(first, SIGKILL);
    ::waitpid(first, &status, 0);
    ExpectCompleteContent(root.Path() / "data");
    // Once the first has gone, the path is free again.
    EXPECT_EQ(RunFrames(root.Path(), 60).code, 0);
}

// --data-dir naming a folder that is not content (once emptied without a word): the run
// says so and ends, and every file in it stays.
TEST_F(BinaryRunTest, ADataDirThatIsNotAContentFolderIsLeftAsItIs) {
    const fs::path photos = root.Path() / "data";
    content::testing::WriteText(photos / "holiday.jpg", "jpeg");
    content::testing::WriteText(photos / "2024" / "beach.jpg", "jpeg");
    LuagameRun run = RunFrames(root.Path(), 100000);
    EXPECT_EQ(run.code, 1) << run.Output();
    EXPECT_NE(run.Output().find("holds files but no files.txt"), std::string::npos) << run.Output();
    EXPECT_EQ(Util::GetFileText(photos / "holiday.jpg"), "jpeg");
    EXPECT_EQ(Util::GetFileText(photos / "2024" / "beach.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(photos / "files.txt"));
    EXPECT_FALSE(fs::exists(root.Path() / "data.staging"));
}

}  // namespace
}  // namespace luagame::testing
