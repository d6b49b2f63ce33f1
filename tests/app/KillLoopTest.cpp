// Fault tests at full strength. Seeded kill -9 loops: the first-start extraction, an update from a
// local content server and a burst of preference writes are killed at random moments, again and
// again. After each kill the data path holds the old or the new content whole (never a mix), the
// next start runs, and every preference write that returned reads back.
//
// Then a full disk (a small tmpfs, where the machine lets the test mount one) during the
// extraction and during an update: a clear error, and the previous content whole.
//
// LUAGAME_KILL_RUNS sets the runs per loop (a few by default; the CTest entry labelled
// "long" runs 100), LUAGAME_KILL_SEED the seed (printed, so a failure can be replayed).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "StartupWorld.h"
#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "content/ContentPacker.h"
#include "content/ContentSignature.h"
#include "content/ContentSwitch.h"
#include "content/ContentTestSupport.h"
#include "content/ContentUpdate.h"
#include "engine/prefs/Prefs.h"
#include "support/LocalHttpServer.h"
#include "support/Luagame.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

using namespace std::chrono_literals;
using testsupport::operator+;

int Runs() {
    const char* runs = std::getenv("LUAGAME_KILL_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

std::mt19937 SeededRandom(const char* loop) {
    const char* seed = std::getenv("LUAGAME_KILL_SEED");
    uint32_t value = seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 20261225u;
    std::cout << loop << ": " << Runs() << " run(s), LUAGAME_KILL_SEED=" << value << "\n";
    return std::mt19937(value);
}

void KillAndWait(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The manifest text at `data` when every file it lists is there with its MD5, else a
// message starting with "!".
std::string WholeSet(const fs::path& data) {
    if (!fs::exists(data / content::kContentManifestName)) {
        return "!no files.txt";
    }
    const std::string text = Util::GetFileText(data / content::kContentManifestName);
    auto manifest = content::ContentManifest::Parse(text);
    if (!manifest.ok()) {
        return "!" + manifest.error();
    }
    for (const auto& entry : manifest.value().entries) {
        std::error_code ec;
        if (!fs::is_regular_file(data / entry.path, ec) ||
            Util::md5file(data / entry.path) != entry.md5) {
            return "!" + entry.path + " missing or not as listed";
        }
    }
    return text;
}

// Random bytes, so the packer cannot shrink them.
void WriteBlob(const fs::path& file, size_t size, std::mt19937& random) {
    fs::create_directories(file.parent_path());
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    std::ofstream(file, std::ios::binary) << bytes;
}

// How long `run` takes, in milliseconds (at least 1).
template <class F>
int MillisecondsOf(F&& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    auto took = std::chrono::steady_clock::now() - start;
    return std::max<int>(
        1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

TEST(KillLoopTest, ExtractionKilledAnywhereLeavesNothingOrTheWholeSet) {
    // A packaged set large enough to be caught mid-way: a copy of the binary beside it.
    testsupport::TempDir root;
    std::mt19937 blobs(11);
    const fs::path source = root.Path() / "content-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    for (int i = 0; i < 200; ++i) {
        WriteBlob(source / "bundles" / ("big" + std::to_string(i % 40)) /
                      ("blob" + std::to_string(i) + ".bin"),
                  64 * 1024, blobs);
    }
    const fs::path app = root.Path() / "app";
    fs::create_directories(app / "config");
    PackInto(source, app / "StreamingAssets");
    fs::copy_file(testsupport::LuagameBinary(), app / "luagame");
    fs::copy_file(fs::path(LUAGAME_BINARY_DIR) / "config" / "settings.json",
                  app / "config" / "settings.json");
    const fs::path binary = app / "luagame";
    const std::string packaged = Util::GetFileText(app / "StreamingAssets" / "files.txt");

    // The kills spread over the time of a whole first start (up to its scripts running)
    // and a little past it.
    const fs::path started = root.Path() / "started.lua";
    content::testing::WriteText(started, "print('started')\n");
    const int whole = MillisecondsOf([&] {
        testsupport::TempDir once;
        auto r = testsupport::RunLuagame(testsupport::HeadlessIn(once.Path()) +
                                             std::vector<std::string>{"--script", started.string()},
                                         binary);
        ASSERT_EQ(r.code, 0) << r.Output();
        ASSERT_EQ(WholeSet(once.Path() / "data"), packaged);
    });
    std::mt19937 random = SeededRandom("extraction");
    int caughtMidway = 0;
    int installed = 0;
    for (int run = 0; run < Runs(); ++run) {
        testsupport::TempDir folders;
        const fs::path data = folders.Path() / "data";
        const int delay = std::uniform_int_distribution<int>(0, whole * 3 / 2)(random);
        pid_t pid = testsupport::SpawnLuagame(testsupport::HeadlessIn(folders.Path()) +
                                                  std::vector<std::string>{"--frames", "100000"},
                                              binary);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        KillAndWait(pid);
        if (fs::exists(data / "files.txt")) {
            EXPECT_EQ(WholeSet(data), packaged)
                << "run " << run << ", killed at " << delay << " ms";
        } else {
            caughtMidway += fs::exists(content::StagingPathFor(data.string()));
        }
        auto next = testsupport::RunLuagame(
            testsupport::HeadlessIn(folders.Path()) + std::vector<std::string>{"--frames", "5"},
            binary);
        EXPECT_EQ(next.code, 0) << "run " << run << "\n" << next.Output();
        EXPECT_EQ(WholeSet(data), packaged) << "run " << run;
        if (HasFailure()) {
            break;
        }
    }
    std::cout << "extraction: " << caughtMidway << " kill(s) caught a staged extraction, "
              << installed << " came after it; a whole start takes " << whole << " ms\n";
}

// Serves a packed folder under "/StreamingAssets/" (each file after a short pause, so an
// update lasts long enough to be killed inside) and the version check.
class SlowContentServer {
public:
    explicit SlowContentServer(fs::path root) : root_(std::move(root)) {
        server_.Routes().Get(R"(/StreamingAssets/(.+))", [this](const httplib::Request& req,
                                                                httplib::Response& res) {
            std::this_thread::sleep_for(3ms);
            auto bytes = content::ReadFileBytes(root_ / req.matches[1].str());
            if (!bytes || req.matches[1].str().find("..") != std::string::npos) {
                res.status = 404;
                return;
            }
            res.set_content(std::string(bytes.value().begin(), bytes.value().end()),
                            "application/octet-stream");
        });
        server_.Routes().Get("/version/info", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":200,"msg":"ok","data":{"update_type":9000}})",
                            "application/json");
        });
        server_.Start();
    }
    ~SlowContentServer() { server_.Stop(); }
    std::string Host() const { return server_.BaseUrl(); }

private:
    fs::path root_;
    testsupport::LocalHttpServer server_;
};

constexpr const char* kUpdateScript = R"lua(
    local game = ManagerRegistry.GetManager("GameManager")
    local deadline = os.time() + 60
    local function waitFor(what, done)
        while not done() do
            assert(os.time() <= deadline, "timed out waiting for " .. what)
            coroutine.yield()
        end
    end
    game:CheckVersion()
    waitFor("the version reply", function() return game.IsExcUnpacking end)
    local manifest = Util.DataPath .. "files.txt"
    local before = Util.md5file(manifest)
    game:OnUpdateResource()
    waitFor("the update", function() return Util.md5file(manifest) ~= before end)
    print("update applied")
)lua";

TEST(KillLoopTest, UpdateKilledAnywhereLeavesTheOldOrTheNewSetWhole) {
    testsupport::TempDir root;
    const std::string pem = content::testing::NewPrivateKeyPem();
    // The new set: the demo content with other scripts and 30 more bundles.
    const fs::path source = root.Path() / "new-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    content::testing::WriteText(source / "lua" / "Logic" / "Updated.lua", "return 7\n");
    std::mt19937 blobs(13);
    for (int i = 0; i < 30; ++i) {
        WriteBlob(source / "bundles" / ("more" + std::to_string(i)) / "blob.bin", 32 * 1024, blobs);
    }
    const fs::path served = root.Path() / "server" / "StreamingAssets";
    content::PackOptions options;
    options.sourceDir = source;
    options.outDir = served;
    options.signingKeyPem = pem;
    ASSERT_TRUE(content::PackContent(options).ok());
    SlowContentServer server(served);
    const fs::path settings = root.Path() / "settings.json";
    content::testing::WriteText(
        settings, R"({"service":{"host":")" + server.Host() +
                      R"(","version_key":"k","client_id":"C"},"content":{"web_url":")" +
                      server.Host() + R"(/StreamingAssets/","update_mode":true,"public_key":")" +
                      content::PublicKeyBase64(pem).value() + R"("}})");
    const fs::path script = root.Path() / "update.lua";
    content::testing::WriteText(script, kUpdateScript);
    const std::string newSet = Util::GetFileText(served / "files.txt");

    // The old set, extracted once and copied for every run.
    const fs::path first = root.Path() / "first";
    const fs::path started = root.Path() / "started.lua";
    content::testing::WriteText(started, "print('started')\n");
    auto extracted = testsupport::RunLuagame(
        testsupport::HeadlessIn(first) +
        std::vector<std::string>{"--settings", settings.string(), "--script", started.string()});
    ASSERT_EQ(extracted.code, 0) << extracted.Output();
    const std::string oldSet = WholeSet(first / "data");
    ASSERT_NE(oldSet[0], '!') << oldSet;
    ASSERT_NE(oldSet, newSet);

    auto updateArgs = [&](const fs::path& folder) {
        return testsupport::HeadlessIn(folder) +
               std::vector<std::string>{"--settings", settings.string(), "--script",
                                        script.string()};
    };
    auto freshCopy = [&](const testsupport::TempDir& folder) {
        fs::copy(first / "data", folder.Path() / "data", fs::copy_options::recursive);
        fs::copy_file(first / "prefs.sqlite", folder.Path() / "prefs.sqlite");
    };
    int whole = 0;
    {
        testsupport::TempDir once;
        freshCopy(once);
        whole = MillisecondsOf([&] {
            auto r = testsupport::RunLuagame(updateArgs(once.Path()));
            ASSERT_EQ(r.code, 0) << r.Output();
            ASSERT_NE(r.out.find("update applied"), std::string::npos) << r.Output();
        });
        ASSERT_EQ(WholeSet(once.Path() / "data"), newSet);
    }

    std::mt19937 random = SeededRandom("update");
    int oldSeen = 0;
    int newSeen = 0;
    int staged = 0;
    for (int run = 0; run < Runs(); ++run) {
        testsupport::TempDir folder;
        freshCopy(folder);
        const fs::path data = folder.Path() / "data";
        // Past the whole run too: a killed run is slower to reach the switch than the
        // measured one, and kills after the switch must be seen as well.
        const int delay = std::uniform_int_distribution<int>(0, whole * 3 / 2)(random);
        pid_t pid = testsupport::SpawnLuagame(updateArgs(folder.Path()));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        KillAndWait(pid);
        const std::string afterKill = WholeSet(data);
        EXPECT_TRUE(afterKill == oldSet || afterKill == newSet)
            << "run " << run << ", killed at " << delay << " ms: " << afterKill.substr(0, 200);
        oldSeen += afterKill == oldSet;
        newSeen += afterKill == newSet;
        staged += fs::exists(content::StagingPathFor(data));
        // The next start (no update) runs on whichever set the kill left.
        auto next = testsupport::RunLuagame(
            testsupport::HeadlessIn(folder.Path()) +
            std::vector<std::string>{"--settings", settings.string(), "--frames", "5"});
        EXPECT_EQ(next.code, 0) << "run " << run << "\n" << next.Output();
        EXPECT_EQ(WholeSet(data), afterKill) << "run " << run;
        if (HasFailure()) {
            break;
        }
    }
    std::cout << "update: " << oldSeen << " kill(s) left the old set (" << staged
              << " with a staged update), " << newSeen << " the new one; a whole update run takes "
              << whole << " ms\n";
}

// "k12", "v40": built by appending (gcc 12 warns falsely on a literal plus a string here).
std::string Named(char prefix, int value) {
    std::string name(1, prefix);
    name += std::to_string(value);
    return name;
}

TEST(KillLoopTest, PreferenceBurstKilledAnywhereKeepsEveryWriteThatReturned) {
    constexpr int kKeys = 64;
    std::mt19937 random = SeededRandom("preferences");
    int checked = 0;
    int64_t returned = 0;
    for (int run = 0; run < Runs(); ++run) {
        testsupport::TempDir folder;
        const std::string file = folder.File("prefs.sqlite");
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            engine::Prefs prefs(file);
            for (int32_t i = 0;; ++i) {
                const std::string key = Named('k', i % kKeys);
                if (i % 3 == 0) {
                    prefs.SetString(key, Named('v', i));
                } else {
                    prefs.SetInt(key, i);
                }
                // Reported only once the write returned.
                if (::write(reports[1], &i, sizeof i) != sizeof i) {
                    _exit(1);
                }
            }
        }
        ::close(reports[1]);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 400)(random)));
        KillAndWait(child);
        std::map<int, int32_t> lastReturned;  // key -> the last write to it that returned
        int32_t written = 0;
        while (::read(reports[0], &written, sizeof written) == sizeof written) {
            lastReturned[written % kKeys] = written;
            ++returned;
        }
        ::close(reports[0]);

        engine::Prefs prefs(file);
        for (const auto& [key, i] : lastReturned) {
            const std::string name = Named('k', key);
            // That write, or a later one to the same key that was under way at the kill.
            int32_t stored = -1;
            if (prefs.GetString(name, "").rfind('v', 0) == 0) {
                stored = std::atoi(prefs.GetString(name, "").c_str() + 1);
                EXPECT_EQ(stored % 3, 0) << name;
            } else {
                stored = prefs.GetInt(name, -1);
            }
            EXPECT_GE(stored, i) << "run " << run << ": " << name;
            EXPECT_EQ(stored % kKeys, key) << "run " << run << ": " << name;
            ++checked;
        }
        if (HasFailure()) {
            break;
        }
    }
    std::cout << "preferences: " << returned << " write(s) returned before the kills; the last "
              << "of each key read back: " << checked << " check(s)\n";
    EXPECT_GT(checked, 0) << "no write returned before the kills";
}

// A size-limited tmpfs mounted on a fresh folder for the test's lifetime; mounting needs
// privileges, so where it fails the test is skipped with the reason.
class SmallDisk {
public:
    explicit SmallDisk(size_t kilobytes) : path_(folder_.Path() / "disk") {
        fs::create_directories(path_);
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, size.c_str()) == 0) {
            mounted_ = true;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const fs::path& Path() const { return path_; }
    // Gives the disk room again.
    bool Grow(size_t kilobytes) {
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, size.c_str()) == 0;
    }

private:
    testsupport::TempDir folder_;
    fs::path path_;
    bool mounted_ = false;
    std::string error_;
};

TEST(FullDiskTest, ExtractionOntoAFullDiskFailsClearlyAndLeavesNothingHalfInstalled) {
    testsupport::TempDir root;
    std::mt19937 blobs(17);
    const fs::path source = root.Path() / "content-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    for (int i = 0; i < 40; ++i) {
        WriteBlob(source / "bundles" / ("big" + std::to_string(i % 8)) /
                      ("blob" + std::to_string(i) + ".bin"),
                  64 * 1024, blobs);
    }
    const fs::path app = root.Path() / "app";
    fs::create_directories(app / "config");
    PackInto(source, app / "StreamingAssets");
    fs::copy_file(testsupport::LuagameBinary(), app / "luagame");
    fs::copy_file(fs::path(LUAGAME_BINARY_DIR) / "config" / "settings.json",
                  app / "config" / "settings.json");
    const std::string packaged = Util::GetFileText(app / "StreamingAssets" / "files.txt");

    SmallDisk disk(1024);  // the set is about 2.7 MB
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a size-limited tmpfs here (" << disk.error()
                     << "): full-disk extraction not tested";
    }
    const std::vector<std::string> args = {"--headless",
                                           "--data-dir",
                                           (disk.Path() / "data").string(),
                                           "--prefs",
                                           (root.Path() / "prefs.sqlite").string(),
                                           "--frames",
                                           "300"};
    auto full = testsupport::RunLuagame(args, app / "luagame");
    EXPECT_NE(full.code, 0) << full.Output();
    EXPECT_NE(full.Output().find("No space left on device"), std::string::npos) << full.Output();
    EXPECT_FALSE(fs::exists(disk.Path() / "data" / "files.txt"));

    // With room again, the next start installs the whole set.
    ASSERT_TRUE(disk.Grow(16 * 1024));
    auto next = testsupport::RunLuagame(args, app / "luagame");
    EXPECT_EQ(next.code, 0) << next.Output();
    EXPECT_EQ(WholeSet(disk.Path() / "data"), packaged);
}

TEST(FullDiskTest, UpdateOntoAFullDiskFailsClearlyAndKeepsTheOldSet) {
    testsupport::TempDir root;
    const std::string pem = content::testing::NewPrivateKeyPem();
    const fs::path source = root.Path() / "new-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    std::mt19937 blobs(19);
    for (int i = 0; i < 30; ++i) {
        WriteBlob(source / "bundles" / ("more" + std::to_string(i)) / "blob.bin", 32 * 1024, blobs);
    }
    const fs::path served = root.Path() / "server" / "StreamingAssets";
    content::PackOptions options;
    options.sourceDir = source;
    options.outDir = served;
    options.signingKeyPem = pem;
    ASSERT_TRUE(content::PackContent(options).ok());
    SlowContentServer server(served);
    const fs::path settings = root.Path() / "settings.json";
    content::testing::WriteText(
        settings, R"({"service":{"host":")" + server.Host() +
                      R"(","version_key":"k","client_id":"C"},"content":{"web_url":")" +
                      server.Host() + R"(/StreamingAssets/","update_mode":true,"public_key":")" +
                      content::PublicKeyBase64(pem).value() + R"("}})");
    // Asks for the update, then waits: a failed update changes nothing a script can see.
    const fs::path script = root.Path() / "update.lua";
    content::testing::WriteText(script, R"lua(
        local game = ManagerRegistry.GetManager("GameManager")
        game:CheckVersion()
        while not game.IsExcUnpacking do coroutine.yield() end
        game:OnUpdateResource()
        while true do coroutine.yield() end
    )lua");

    SmallDisk disk(1024);  // the old set fits, the staged new one (about 1.2 MB) does not
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a size-limited tmpfs here (" << disk.error()
                     << "): full-disk update not tested";
    }
    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> all = {"--headless",
                                        "--data-dir",
                                        (disk.Path() / "data").string(),
                                        "--prefs",
                                        (root.Path() / "prefs.sqlite").string(),
                                        "--settings",
                                        settings.string()};
        return all + more;
    };
    const fs::path started = root.Path() / "started.lua";
    content::testing::WriteText(started, "print('started')\n");
    auto first = testsupport::RunLuagame(args({"--script", started.string()}));
    ASSERT_EQ(first.code, 0) << first.Output();
    const std::string oldSet = WholeSet(disk.Path() / "data");
    ASSERT_NE(oldSet[0], '!') << oldSet;

    // Runs until the failure is reported (bounded), then is stopped.
    const std::string out = (root.Path() / "update.out").string();
    const std::string err = (root.Path() / "update.err").string();
    pid_t pid = testsupport::detail::Spawn(false, testsupport::LuagameBinary(),
                                           args({"--script", script.string()}), out, err);
    ASSERT_GT(pid, 0);
    std::string output;
    for (int i = 0; i < 3000 && output.find(content::kUpdateFailedMessage) == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(10ms);
        output = testsupport::detail::ReadAll(out) + testsupport::detail::ReadAll(err);
    }
    KillAndWait(pid);
    EXPECT_NE(output.find(content::kUpdateFailedMessage), std::string::npos) << output;
    EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
    EXPECT_EQ(WholeSet(disk.Path() / "data"), oldSet);
    auto next = testsupport::RunLuagame(args({"--script", started.string()}));
    EXPECT_EQ(next.code, 0) << next.Output();
    EXPECT_EQ(WholeSet(disk.Path() / "data"), oldSet);
}

}  // namespace
}  // namespace luagame::testing
