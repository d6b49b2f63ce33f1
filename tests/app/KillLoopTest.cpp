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
#include "support/LuaWaits.h"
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

// A packaged set large enough to be caught mid-way: the demo content and `blobs` files of
// 64 KB over `bundles` bundles, packed beside a copy of the binary and its settings.
struct PackagedApp {
    fs::path binary;
    std::string packaged;  // its files.txt
};

PackagedApp MakePackagedApp(const fs::path& root, int blobs, int bundles, unsigned seed) {
    std::mt19937 random(seed);
    const fs::path source = root / "content-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    for (int i = 0; i < blobs; ++i) {
        WriteBlob(source / "bundles" / ("big" + std::to_string(i % bundles)) /
                      ("blob" + std::to_string(i) + ".bin"),
                  64 * 1024, random);
    }
    const fs::path app = root / "app";
    fs::create_directories(app / "config");
    PackInto(source, app / "StreamingAssets");
    fs::copy_file(testsupport::LuagameBinary(), app / "luagame");
    fs::copy_file(fs::path(LUAGAME_BINARY_DIR) / "config" / "settings.json",
                  app / "config" / "settings.json");
    return {app / "luagame", Util::GetFileText(app / "StreamingAssets" / "files.txt")};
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

// A signed new set (the demo content with another script and 30 more bundles of 32 KB),
// served slowly, and the settings that point a start at it.
struct ServedUpdate {
    std::unique_ptr<SlowContentServer> server;
    fs::path settings;
    std::string newSet;  // its files.txt
};

ServedUpdate MakeServedUpdate(const fs::path& root, unsigned seed) {
    const std::string pem = content::testing::NewPrivateKeyPem();
    const fs::path source = root / "new-src";
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    content::testing::WriteText(source / "lua" / "Logic" / "Updated.lua", "return 7\n");
    std::mt19937 random(seed);
    for (int i = 0; i < 30; ++i) {
        WriteBlob(source / "bundles" / ("more" + std::to_string(i)) / "blob.bin", 32 * 1024,
                  random);
    }
    const fs::path served = root / "server" / "StreamingAssets";
    content::PackOptions options;
    options.sourceDir = source;
    options.outDir = served;
    options.signingKeyPem = pem;
    auto packed = content::PackContent(options);
    EXPECT_TRUE(packed.ok()) << packed.error();
    ServedUpdate update;
    update.server = std::make_unique<SlowContentServer>(served);
    update.settings = root / "settings.json";
    const std::string host = update.server->Host();
    content::testing::WriteText(
        update.settings, R"({"service":{"host":")" + host +
                             R"(","version_key":"k","client_id":"C"},"content":{"web_url":")" +
                             host + R"(/StreamingAssets/","update_mode":true,"public_key":")" +
                             content::PublicKeyBase64(pem).value() + R"("}})");
    update.newSet = Util::GetFileText(served / "files.txt");
    return update;
}

// A script that prints `line` and ends.
fs::path PrintingScript(const fs::path& root, const std::string& line) {
    const fs::path script = root / "print.lua";
    content::testing::WriteText(script, "print('" + line + "')\n");
    return script;
}

const std::string kUpdateScript = testsupport::LuaWaitFor(60) + R"lua(
    local game = ManagerRegistry.GetManager("GameManager")
    game:CheckVersion()
    waitFor("the version reply", function() return game.IsExcUnpacking end)
    local manifest = Util.DataPath .. "files.txt"
    local before = Util.md5file(manifest)
    game:OnUpdateResource()
    waitFor("the update", function() return Util.md5file(manifest) ~= before end)
    print("update applied")
)lua";

using Args = std::function<std::vector<std::string>(const fs::path& folder)>;

// A run of the binary that changes the content of a data path, killed again and again.
struct KillTarget {
    fs::path binary;
    std::function<void(const fs::path& folder)> prepare;  // the folder before the run
    Args run;  // the run that is killed; a whole one prints `doneLine`
    std::string doneLine;
    Args next;                   // the start after the kill
    std::string before;          // the data path's whole set before the run ("!no files.txt": none)
    std::string after;           // and after a whole run
    bool nextCompletes;          // the next start finishes the work (else it runs on what is left)
    std::shared_ptr<void> keep;  // what the runs need alive (the server)
};

// The first start's extraction of a 13 MB packaged set.
KillTarget Extraction(const fs::path& root) {
    PackagedApp app = MakePackagedApp(root, 200, 40, 11);
    const fs::path script = PrintingScript(root, "started");
    KillTarget target;
    target.binary = app.binary;
    target.prepare = [](const fs::path&) {};
    target.run = [script](const fs::path& folder) {
        return testsupport::HeadlessIn(folder) +
               std::vector<std::string>{"--script", script.string()};
    };
    target.doneLine = "started";
    target.next = [](const fs::path& folder) {
        return testsupport::HeadlessIn(folder) + std::vector<std::string>{"--frames", "5"};
    };
    target.before = "!no files.txt";
    target.after = app.packaged;
    target.nextCompletes = true;
    return target;
}

// A signed update from a local content server over the extracted demo content.
KillTarget Update(const fs::path& root) {
    auto update = std::make_shared<ServedUpdate>(MakeServedUpdate(root, 13));
    const fs::path settings = update->settings;
    const fs::path script = root / "update.lua";
    content::testing::WriteText(script, kUpdateScript);
    // The old set, extracted once and copied for every run.
    const fs::path first = root / "first";
    auto extracted = testsupport::RunLuagame(
        testsupport::HeadlessIn(first) +
        std::vector<std::string>{"--settings", settings.string(), "--script",
                                 PrintingScript(root, "started").string()});
    EXPECT_EQ(extracted.code, 0) << extracted.Output();
    KillTarget target;
    target.binary = testsupport::LuagameBinary();
    target.prepare = [first](const fs::path& folder) {
        fs::copy(first / "data", folder / "data", fs::copy_options::recursive);
        fs::copy_file(first / "prefs.sqlite", folder / "prefs.sqlite");
    };
    target.run = [settings, script](const fs::path& folder) {
        return testsupport::HeadlessIn(folder) +
               std::vector<std::string>{"--settings", settings.string(), "--script",
                                        script.string()};
    };
    target.doneLine = "update applied";
    target.next = [settings](const fs::path& folder) {
        return testsupport::HeadlessIn(folder) +
               std::vector<std::string>{"--settings", settings.string(), "--frames", "5"};
    };
    target.before = WholeSet(first / "data");
    target.after = update->newSet;
    target.nextCompletes = false;
    target.keep = update;
    return target;
}

struct KillCase {
    const char* name;
    KillTarget (*make)(const fs::path& root);
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class ContentKillLoopTest : public ::testing::TestWithParam<KillCase> {};

// The kills spread over the time of a whole run and a little past it: a killed run is
// slower than the measured one, and kills after the switch must be seen as well. After
// each kill the data path holds the set from before or the one from after, whole; the next
// start runs, on the whole new set where it finishes the work, else on what the kill left.
TEST_P(ContentKillLoopTest, KilledAnywhereLeavesTheOldOrTheNewSetWhole) {
    testsupport::TempDir root;
    const KillTarget target = GetParam().make(root.Path());
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(target.after[0], '!') << target.after;
    ASSERT_NE(target.before, target.after);
    ASSERT_TRUE(target.before == "!no files.txt" || target.before[0] != '!') << target.before;

    int whole = 0;
    {
        testsupport::TempDir once;
        target.prepare(once.Path());
        whole = MillisecondsOf([&] {
            auto r = testsupport::RunLuagame(target.run(once.Path()), target.binary);
            ASSERT_EQ(r.code, 0) << r.Output();
            ASSERT_NE(r.err.find(target.doneLine), std::string::npos) << r.Output();
        });
        ASSERT_EQ(WholeSet(once.Path() / "data"), target.after);
    }

    std::mt19937 random = SeededRandom(GetParam().name);
    int beforeSeen = 0;
    int afterSeen = 0;
    int staged = 0;
    for (int run = 0; run < Runs(); ++run) {
        testsupport::TempDir folder;
        target.prepare(folder.Path());
        const fs::path data = folder.Path() / "data";
        const int delay = std::uniform_int_distribution<int>(0, whole * 3 / 2)(random);
        pid_t pid = testsupport::SpawnLuagame(target.run(folder.Path()), target.binary);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        KillAndWait(pid);
        const std::string afterKill = WholeSet(data);
        EXPECT_TRUE(afterKill == target.before || afterKill == target.after)
            << "run " << run << ", killed at " << delay << " ms: " << afterKill.substr(0, 200);
        beforeSeen += afterKill == target.before;
        afterSeen += afterKill == target.after;
        staged += fs::exists(content::StagingPathFor(data));
        auto next = testsupport::RunLuagame(target.next(folder.Path()), target.binary);
        EXPECT_EQ(next.code, 0) << "run " << run << "\n" << next.Output();
        EXPECT_EQ(WholeSet(data), target.nextCompletes ? target.after : afterKill) << "run " << run;
        if (HasFailure()) {
            break;
        }
    }
    std::cout << GetParam().name << ": " << beforeSeen << " kill(s) left the set from before, "
              << afterSeen << " the new one, " << staged << " a staging folder; a whole run takes "
              << whole << " ms\n";
}

const KillCase kKillCases[] = {{"extraction", &Extraction}, {"update", &Update}};

INSTANTIATE_TEST_SUITE_P(Content, ContentKillLoopTest, ::testing::ValuesIn(kKillCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.name);
                         });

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
    const PackagedApp app = MakePackagedApp(root.Path(), 40, 8, 17);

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
    auto full = testsupport::RunLuagame(args, app.binary);
    EXPECT_NE(full.code, 0) << full.Output();
    EXPECT_NE(full.Output().find("No space left on device"), std::string::npos) << full.Output();
    EXPECT_FALSE(fs::exists(disk.Path() / "data" / "files.txt"));

    // With room again, the next start installs the whole set.
    ASSERT_TRUE(disk.Grow(16 * 1024));
    auto next = testsupport::RunLuagame(args, app.binary);
    EXPECT_EQ(next.code, 0) << next.Output();
    EXPECT_EQ(WholeSet(disk.Path() / "data"), app.packaged);
}

TEST(FullDiskTest, UpdateOntoAFullDiskFailsClearlyAndKeepsTheOldSet) {
    testsupport::TempDir root;
    const ServedUpdate update = MakeServedUpdate(root.Path(), 19);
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
        std::vector<std::string> all = {"--headless", "--fast",
                                        "--data-dir", (disk.Path() / "data").string(),
                                        "--prefs",    (root.Path() / "prefs.sqlite").string(),
                                        "--settings", update.settings.string()};
        return all + more;
    };
    const fs::path started = PrintingScript(root.Path(), "started");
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
