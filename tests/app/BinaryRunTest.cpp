// The built binary on a fresh data path: the first run extracts and starts the scripts,
// the second does not extract, and a run killed at any moment is followed by a start
// that finds complete content.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "StartupWorld.h"
#include "content/ContentManifest.h"
#include "util/Util.h"

extern char** environ;

namespace luagame::testing {
namespace {

const fs::path kBinary = fs::path(LUAGAME_BINARY_DIR) / "luagame";

struct RunResult {
    int code = -1;
    std::string output;
};

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

RunResult RunBinary(const fs::path& root, int frames, const std::string& extra = "",
                    const fs::path& binary = kBinary) {
    const std::string command = "timeout 60 " + Quote(binary.string()) + " --headless --frames " +
                                std::to_string(frames) + " --data-dir " +
                                Quote((root / "data").string()) + " --prefs " +
                                Quote((root / "prefs.sqlite").string()) + " " + extra + " 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Starts a long run on the folders under `root` with its output discarded, to be
// killed; 0 when it could not start.
pid_t SpawnQuiet(const fs::path& binary, const fs::path& root) {
    const std::string program = binary.string();
    const std::string data = (root / "data").string();
    const std::string prefs = (root / "prefs.sqlite").string();
    const char* argv[] = {program.c_str(), "--headless", "--frames",    "100000", "--data-dir",
                          data.c_str(),    "--prefs",    prefs.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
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
    RunResult first = RunBinary(root.Path(), 600, "--script " + Quote(check.string()));
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Unpacking: 1/"), std::string::npos) << first.output;
    EXPECT_EQ(Occurrences(first.output, "Initialize OK!!!"), 1u) << first.output;
    EXPECT_EQ(Occurrences(first.output, "Game.OnInitOK: the scripts own the flow"), 1u)
        << first.output;
    EXPECT_NE(first.output.find("loading screen closed"), std::string::npos) << first.output;
    ExpectCompleteContent(root.Path() / "data");

    RunResult second = RunBinary(root.Path(), 60);
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(second.output.find("Unpacking:"), std::string::npos) << second.output;
    EXPECT_EQ(Occurrences(second.output, "Game.OnInitOK"), 1u) << second.output;
}

TEST_F(BinaryRunTest, KilledRunsAreFollowedByCompleteContent) {
    // The demo content extracts in a few milliseconds, so kill at spread-out moments of
    // the first start, each time on a fresh data path, then start again.
    for (int delayMs : {0, 1, 2, 3, 5, 8, 12, 20}) {
        testsupport::TempDir run;
        pid_t pid = SpawnQuiet(kBinary, run.Path());
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Whatever the moment, the data path is all of the content or none of it.
        if (fs::exists(run.Path() / "data" / "files.txt")) {
            ExpectCompleteContent(run.Path() / "data");
        }
        RunResult next = RunBinary(run.Path(), 120);
        EXPECT_EQ(next.code, 0) << next.output;
        EXPECT_EQ(Occurrences(next.output, "Initialize OK!!!"), 1u) << delayMs << next.output;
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
    pid_t pid = SpawnQuiet(binary, root.Path());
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

    RunResult next = RunBinary(root.Path(), 300, "", binary);
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_EQ(Occurrences(next.output, "Initialize OK!!!"), 1u) << next.output;
    ExpectCompleteContent(root.Path() / "data");
    EXPECT_EQ(Util::GetFileText(root.Path() / "data" / "files.txt"),
              Util::GetFileText(app / "StreamingAssets" / "files.txt"));
    EXPECT_FALSE(fs::exists(staging));
}

}  // namespace
}  // namespace luagame::testing
