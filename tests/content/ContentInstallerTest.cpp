/*
 * Installs packaged content into a data folder and compares whole folders before and after.
 * MakeContent writes a set of files with its manifest, a source hands them to ContentInstaller,
 * and Snapshot gives the map that is compared. The installer is run to its end in one call, or by
 * single Steps when a test needs to pump reads or stop midway. Throughout, the data path must end
 * up with the complete old set or the complete new one, and no staging folder may stay behind. The
 * interruption tests drop the installer first and call RecoverContentDir before they look.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <set>

#include "content/ContentFiles.h"
#include "content/ContentInstaller.h"
#include "content/ContentOrigin.h"
#include "content/ContentSignature.h"
#include "content/ContentSwitch.h"
#include "content/ContentTestSupport.h"
#include "content/ContentUpdate.h"
#include "engine/log/Log.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteText;

// Writes `files` and a "files.txt" listing them (or `manifest` when given) under `root`.
void MakeContent(const fs::path& root, const Files& files, const std::string& manifest = {}) {
    std::string listing;
    // The map iterates in byte order of the paths, so the listing has that order too. Capitals
    // sort before small letters, which puts "StreamingAssets" ahead of "lua/lua.unity3d" in the
    // progress expected below.
    for (const auto& [path, text] : files) {
        WriteText(root / path, text);
        listing += path + "|" + Md5Hex(text) + "\n";
    }
    // An empty `manifest` means the generated listing, so this helper cannot be used to write an
    // empty files.txt. The manifest does not list itself.
    WriteText(root / "files.txt", manifest.empty() ? listing : manifest);
}

// The old set shares two paths with the new one, under different text, and has one path of its
// own. A mixture of the two sets, or new files laid over old ones, therefore equals neither
// snapshot.
const Files kOld = {{"lua/lua.unity3d", "old scripts"},
                    {"StreamingAssets", "old manifest"},
                    {"old-only.txt", "gone after the install"}};
const Files kNew = {{"lua/lua.unity3d", "new scripts"},
                    {"lua/lua_logic.unity3d", "new logic"},
                    {"StreamingAssets", "new manifest"},
                    {"ui/panels/main.unity3d", std::string(70000, 'p')}};

// Completes reads only when pumped, like a read that finishes next frame.
class NextFrameSource : public PackagedContentSource {
public:
    explicit NextFrameSource(fs::path root) : files_(std::move(root)) {}
    void Read(const std::string& path, ReadDone done) override {
        queue_.push_back({path, std::move(done)});
    }
    void Pump() {
        // The queue is moved out before any callback runs. A callback may ask for further reads,
        // and those must wait in the fresh queue for the next Pump; appending to the deque being
        // iterated would also invalidate its iterators.
        auto batch = std::move(queue_);
        queue_.clear();
        for (auto& [path, done] : batch) {
            files_.Read(path, std::move(done));
        }
    }

private:
    DirectoryContentSource files_;
    std::deque<std::pair<std::string, ReadDone>> queue_;
};

// Packaged files held in memory, so a package can hold what no folder could.
class MemorySource : public PackagedContentSource {
public:
    explicit MemorySource(Files files) : files_(std::move(files)) {}
    void Read(const std::string& path, ReadDone done) override {
        PackagedReadResult result;
        auto it = files_.find(path);
        result.ok = it != files_.end();
        if (result.ok) {
            result.bytes.assign(it->second.begin(), it->second.end());
        } else {
            result.error = "no packaged file " + path;
        }
        // The callback runs before Read returns, the opposite of NextFrameSource, so the installer
        // has to cope with a result that arrives inside its own request.
        done(std::move(result));
    }

private:
    Files files_;
};

// Each test gets its own temporary folder, with the package and the data path side by side in it.
// Neither is created here, so a test that does not fill data() performs a first install.
class ContentInstallerTest : public ::testing::Test {
protected:
    fs::path package() const { return dir_.Path() / "package"; }
    fs::path data() const { return dir_.Path() / "luagame"; }
    TempDir dir_;
};

TEST_F(ContentInstallerTest, FirstInstallWritesTheWholeSetWithProgressInOrder) {
    MakeContent(package(), kNew);
    // The expected set is taken before the install, so an installer that altered the package could
    // not make both sides agree.
    Files expected = Snapshot(package());
    DirectoryContentSource source(package());
    std::vector<std::string> texts;
    ContentInstaller installer(data(), source, [&](const InstallProgress& p) {
        texts.push_back(UnpackingProgressText(p.index, p.total) + " " + p.path);
    });
    ASSERT_EQ(installer.RunToEnd(), ContentInstaller::State::Succeeded) << installer.error();
    EXPECT_EQ(Snapshot(data()), expected);
    EXPECT_EQ(ReadContentOrigin(data()), ContentOrigin::Package);
    // The index starts at 1, and the total of 4 counts the listed files without files.txt itself.
    EXPECT_EQ(texts, (std::vector<std::string>{"Unpacking: 1/4 StreamingAssets",
                                               "Unpacking: 2/4 lua/lua.unity3d",
                                               "Unpacking: 3/4 lua/lua_logic.unity3d",
                                               "Unpacking: 4/4 ui/panels/main.unity3d"}));
    EXPECT_FALSE(fs::exists(StagingPathFor(data())));
    EXPECT_FALSE(fs::exists(RetiredPathFor(data())));
}

TEST_F(ContentInstallerTest, ReadsCompletingNextFrameStillInstallManyFilesPerFrame) {
    Files many;
    for (int i = 0; i < 40; ++i) {
        many["f/" + std::to_string(100 + i)] = "file " + std::to_string(i);
    }
    MakeContent(package(), many);
    MakeContent(data(), kOld);
    NextFrameSource source(package());
    size_t progressCalls = 0;
    ContentInstaller installer(data(), source, [&](const InstallProgress&) { ++progressCalls; });
    int frames = 0;
    // A budget no frame uses up: the frames counted are the reads', whatever the load.
    while (installer.Step(std::chrono::hours(1)) == ContentInstaller::State::Running) {
        source.Pump();
        // The cap turns an installer that never finishes into a failed test instead of an endless
        // loop.
        ASSERT_LT(++frames, 100);
    }
    ASSERT_EQ(installer.state(), ContentInstaller::State::Succeeded) << installer.error();
    EXPECT_EQ(Snapshot(data()), Snapshot(package()));
    EXPECT_EQ(progressCalls, 40u);
    // The manifest must arrive before any file can be asked for, which takes one frame; 40 files
    // at eight a frame take five more. The limit of 8 leaves two frames to spare, while one file
    // per frame would need over 40.
    EXPECT_LE(frames, 8) << "eight reads ahead should take about one frame per eight files";
}

TEST_F(ContentInstallerTest, FailuresLeaveTheOldContentWhole) {
    struct Case {
        const char* name;
        std::string manifest;  // packaged files.txt
        const char* expectedError;
        // The package is at fault unless a case says otherwise; of the cases below, only the
        // failed write blames the data path.
        ContentInstaller::Fault fault = ContentInstaller::Fault::Package;
    };
    // Both packaged files hold this text, so wherever this digest is used a failure comes from the
    // path or the write and not from a mismatch.
    const std::string good = Md5Hex(std::string("new scripts"));
    const Case cases[] = {
        {"MD5 mismatch", "lua/lua.unity3d|" + Md5Hex(std::string("other")) + "\n",
         "MD5 of packaged lua/lua.unity3d does not match"},
        {"missing packaged file", "lua/lua.unity3d|" + good + "\nnot/there|" + good + "\n",
         "cannot read packaged not/there: no packaged file not/there"},
        // "lua" is already a folder when the file "lua" is written.
        {"failed write", "lua/lua.unity3d|" + good + "\nlua|" + good + "\n", "cannot create",
         ContentInstaller::Fault::DataPath},
        {"unsafe path", "lua/lua.unity3d|" + good + "\n../escaped|" + good + "\n",
         "unsafe content path refused: ../escaped"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::path dataPath = dir.Path() / "luagame";
        MemorySource source({{"files.txt", c.manifest},
                             {"lua/lua.unity3d", "new scripts"},
                             {"lua", "new scripts"}});
        MakeContent(dataPath, kOld);
        Files before = Snapshot(dataPath);
        engine::CapturedLog log;
        ContentInstaller installer(dataPath, source);
        EXPECT_EQ(installer.RunToEnd(), ContentInstaller::State::Failed) << c.name;
        EXPECT_NE(installer.error().find(c.expectedError), std::string::npos)
            << c.name << ": " << installer.error();
        EXPECT_EQ(installer.fault(), c.fault) << c.name;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "content extraction failed")) << c.name;
        EXPECT_EQ(Snapshot(dataPath), before) << c.name;
        EXPECT_FALSE(fs::exists(StagingPathFor(dataPath))) << c.name;
        // Joined to a folder directly under the temporary one, "../escaped" would land here.
        EXPECT_FALSE(fs::exists(dir.Path() / "escaped")) << c.name;
    }
}

// Plain packaged files are copied a batch at a time on several threads, each hashed as it
// is copied: the bytes, the progress order and the first failure in manifest order must be
// those of the one-by-one path.
TEST_F(ContentInstallerTest, LocalFilesCopiedInParallelMatchTheOneByOnePath) {
    Files many;
    for (int i = 0; i < 300; ++i) {
        // Empty files, files across the copy's 256 KiB chunks, and small ones.
        const size_t size = i % 50 == 0 ? 0 : i % 37 == 0 ? 600000 + i : 100 + 31 * i;
        // Adding 1000 keeps the names at four digits, so within a folder their text order is their
        // number order. The remainder by 7 spreads the files over seven folders: i = 10 becomes
        // b/3/1010.
        many["b/" + std::to_string(i % 7) + "/" + std::to_string(1000 + i)] =
            std::string(size, static_cast<char>('a' + i % 26));
    }
    MakeContent(package(), many);
    DirectoryContentSource local(package());
    // This source reads the same package but overrides nothing except Read, so its files go
    // through the one-by-one path.
    NextFrameSource throughReads(package());
    std::vector<size_t> order;
    ContentInstaller parallel(data(), local,
                              [&](const InstallProgress& p) { order.push_back(p.index); });
    ASSERT_EQ(parallel.RunToEnd(), ContentInstaller::State::Succeeded) << parallel.error();
    EXPECT_EQ(Snapshot(data()), Snapshot(package()));
    ASSERT_EQ(order.size(), many.size());
    // Copies on several threads can finish in any order, yet progress must still count 1, 2, 3 and
    // so on, with no gap or repeat.
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(order[i], i + 1);
    }
    const fs::path other = dir_.Path() / "other";
    ContentInstaller oneByOne(other, throughReads);
    while (oneByOne.Step(std::chrono::hours(1)) == ContentInstaller::State::Running) {
        throughReads.Pump();
    }
    ASSERT_EQ(oneByOne.state(), ContentInstaller::State::Succeeded) << oneByOne.error();
    EXPECT_EQ(Snapshot(other), Snapshot(data()));

    struct Case {
        const char* name;
        std::string bad;  // the manifest line put in the middle of the set
        const char* expectedError;
        ContentInstaller::Fault fault;
    };
    const std::string good = Md5Hex(std::string("x"));
    const Case cases[] = {
        {"MD5 mismatch", "extra|" + Md5Hex(std::string("y")),
         "MD5 of packaged extra does not match", ContentInstaller::Fault::Package},
        {"missing packaged file", "not/there|" + good,
         "cannot read packaged not/there: cannot open", ContentInstaller::Fault::Package},
        // The staged b/0/1000 is a file, so no folder can be made under it.
        {"failed write", "b/0/1000/x|" + good, "cannot create folder",
         ContentInstaller::Fault::DataPath},
    };
    // Each case needs a fresh package and data path, because the bad line goes into the package's
    // own manifest and the old content must be seen to survive that one failure.
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path pkg = dir.Path() / "package";
        const fs::path dataPath = dir.Path() / "luagame";
        MakeContent(pkg, many);
        WriteText(pkg / "extra", "x");
        std::string manifest;
        size_t line = 0;
        for (const auto& [path, text] : many) {
            manifest += path + "|" + Md5Hex(text) + "\n";
            // With 150 good entries before the bad line and 150 after it, the failure falls among
            // copies that succeed. b/0/1000 is the first path in the map, so it comes before the
            // line that needs it as a folder. The package has no b/0/1000/x to read either, so the
            // folder error must win over the missing source.
            if (++line == 150) {
                manifest += c.bad + "\n";
            }
        }
        WriteText(pkg / "files.txt", manifest);
        MakeContent(dataPath, kOld);
        const Files before = Snapshot(dataPath);
        DirectoryContentSource source(pkg);
        engine::CapturedLog log;
        ContentInstaller installer(dataPath, source);
        EXPECT_EQ(installer.RunToEnd(), ContentInstaller::State::Failed) << c.name;
        EXPECT_NE(installer.error().find(c.expectedError), std::string::npos)
            << c.name << ": " << installer.error();
        EXPECT_EQ(installer.fault(), c.fault) << c.name;
        EXPECT_EQ(Snapshot(dataPath), before) << c.name;
        EXPECT_FALSE(fs::exists(StagingPathFor(dataPath))) << c.name;
    }
}

std::string ReadText(const fs::path& file) {
    auto bytes = ReadFileBytes(file).value();
    return std::string(bytes.begin(), bytes.end());
}

// A data path named by mistake (a home folder, ".", a folder of photos) once had its files
// swapped out and deleted. Whatever holds files but no "files.txt" is refused, untouched,
// by every way content gets in.
TEST_F(ContentInstallerTest, AFolderThatIsNotContentIsNeverReplaced) {
    MakeContent(package(), kNew);
    // The manifest is properly signed with a fresh key, so that the refusal from Begin is about
    // the folder and not the signature.
    const std::string pem = testing::NewPrivateKeyPem();
    const std::string manifest = ReadText(package() / "files.txt");
    const std::vector<uint8_t> manifestBytes(manifest.begin(), manifest.end());
    const std::vector<uint8_t> signature = SignManifest(manifestBytes, pem).value();
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* error;
    };
    const Case cases[] = {
        {"a folder of photos",
         [](const fs::path& p) {
             WriteText(p / "holiday.jpg", "jpeg");
             WriteText(p / "2024" / "beach.jpg", "jpeg");
         },
         "holds files but no files.txt"},
        {"a home folder with dot files", [](const fs::path& p) { WriteText(p / ".bashrc", "x"); },
         "holds files but no files.txt"},
        {"a file", [](const fs::path& p) { WriteText(p, "not a folder"); }, "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path dataPath = dir.Path() / "mine";
        c.make(dataPath);
        // The snapshot covers the parent folder, so anything left beside the data path shows up as
        // well as a change inside it.
        const Files before = Snapshot(dir.Path());
        engine::CapturedLog log;
        DirectoryContentSource source(package());
        ContentInstaller installer(dataPath, source);
        EXPECT_EQ(installer.RunToEnd(), ContentInstaller::State::Failed);
        EXPECT_NE(installer.error().find(c.error), std::string::npos) << installer.error();
        // The installer, the update and the switch are tried in turn on the same path, so each of
        // them must also leave it as it was for the next.
        auto update = StagedContentUpdate::Begin(dataPath, manifestBytes, signature,
                                                 PublicKeyBase64(pem).value());
        ASSERT_FALSE(update.ok());
        EXPECT_NE(update.error().find(c.error), std::string::npos) << update.error();
        fs::create_directories(dir.Path() / "staged");
        WriteText(dir.Path() / "staged" / "files.txt", manifest);
        EXPECT_FALSE(ContentSwitch(dir.Path() / "staged", dataPath).Run().ok());
        // The staged folder is the test's own and was not in the first snapshot, so it has to go
        // before the two are compared.
        fs::remove_all(dir.Path() / "staged");
        EXPECT_EQ(Snapshot(dir.Path()), before) << "nothing beside or inside it changed";
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
    }
    // Empty, it is simply used.
    TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    DirectoryContentSource source(package());
    ContentInstaller installer(dir.Path() / "empty", source);
    EXPECT_EQ(installer.RunToEnd(), ContentInstaller::State::Succeeded) << installer.error();
}

// Stops the installer after every possible number of work units, as a crash would, then
// starts again: the data path must hold wholly the old set or wholly the new one.
TEST_F(ContentInstallerTest, InterruptionAtAnyStepLeavesOldOrNewContent) {
    MakeContent(package(), kNew);
    const Files newSet = Snapshot(package());
    for (auto mode : {ContentSwitch::Mode::Exchange, ContentSwitch::Mode::TwoRenames}) {
        for (bool firstInstall : {false, true}) {
            size_t units = 0;
            bool finished = false;
            // Each round starts from a new folder and allows one more Step than the last, 0, 1, 2
            // and so on, until a round is long enough for the install to succeed. That way every
            // point between two units is a stopping point once.
            for (size_t stopAfter = 0; !finished; ++stopAfter) {
                TempDir dir;
                fs::path dataPath = dir.Path() / "luagame";
                if (!firstInstall) {
                    MakeContent(dataPath, kOld);
                }
                // On a first install nothing has been written, so the old set is whatever Snapshot
                // gives for a missing folder.
                const Files oldSet = Snapshot(dataPath);
                DirectoryContentSource source(package());
                {
                    // The inner block ends the installer's life before recovery touches the same
                    // folders, so recovery has only what is on disk to go by.
                    InstallOptions options;
                    options.switchMode = mode;
                    options.durable = false;
                    ContentInstaller installer(dataPath, source, {}, options);
                    for (size_t i = 0; i < stopAfter; ++i) {
                        // A zero budget holds each Step to a single unit of work, which is what
                        // lets stopAfter count units.
                        installer.Step(std::chrono::microseconds(0));
                    }
                    finished = installer.state() == ContentInstaller::State::Succeeded;
                }
                // Recovery also runs after a finished install, where it must keep the new set.
                ASSERT_TRUE(RecoverContentDir(dataPath).ok());
                Files now = Snapshot(dataPath);
                bool whollyOld = now == oldSet;
                bool whollyNew = now == newSet;
                EXPECT_TRUE(whollyOld || whollyNew)
                    << "stopped after " << stopAfter << " units, mode " << static_cast<int>(mode)
                    << ", first install " << firstInstall;
                if (finished) {
                    EXPECT_TRUE(whollyNew);
                }
                EXPECT_FALSE(fs::exists(StagingPathFor(dataPath)));
                EXPECT_FALSE(fs::exists(RetiredPathFor(dataPath)));
                // Kept apart from stopAfter, which the loop raises once more after the finishing
                // round; units stays at the count that was enough.
                units = stopAfter;
                ASSERT_LT(units, 100u);
            }
            EXPECT_GT(units, kNew.size()) << "every file is at least one unit";
        }
    }
}

// Fails the way a data path that is a mount point does: the folder itself cannot be
// renamed (EBUSY), and nothing can be renamed into it from beside it (EXDEV).
int MountPointRename(ContentSwitch::FolderOp op, const char*, const char*) {
    // It reports failure the way rename does, with -1 and errno, and moves nothing, so the real
    // folders stay where they are whichever operation is asked for.
    errno = op == ContentSwitch::FolderOp::BringIn ? EXDEV : EBUSY;
    return -1;
}
// A mount point whose content cannot be brought in either.
int BrokenMountRename(ContentSwitch::FolderOp op, const char*, const char*) {
    // EIO is a plain failure, while EXDEV only says that the two paths lie on different file
    // systems, so here there is no move by other means to fall back on.
    errno = op == ContentSwitch::FolderOp::BringIn ? EIO : EBUSY;
    return -1;
}

// Names directly in `folder`, to see that nothing of a swap is left inside or beside it.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    // directory_iterator leaves out only "." and "..", so hidden names are returned; the checks
    // for a leading dot depend on that.
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A data path that cannot be renamed gets what it holds replaced; stopped anywhere, as a
// crash would, it holds wholly the old set or wholly the new one after recovery.
TEST_F(ContentInstallerTest, AMountPointDataPathHasItsContentSwappedInPlace) {
    MakeContent(package(), kNew);
    const Files newSet = Snapshot(package());
    for (auto mode : {ContentSwitch::Mode::Exchange, ContentSwitch::Mode::TwoRenames}) {
        for (bool empty : {false, true}) {
            bool finished = false;
            size_t stopAfter = 0;
            for (; !finished; ++stopAfter) {
                SCOPED_TRACE("stopped after " + std::to_string(stopAfter) + " units, mode " +
                             std::to_string(static_cast<int>(mode)) + ", empty " +
                             std::to_string(empty));
                TempDir dir;
                fs::path dataPath = dir.Path() / "luagame";
                // A mount point exists even when it holds nothing, so the folder is created in the
                // empty case too.
                fs::create_directories(dataPath);
                if (!empty) {
                    MakeContent(dataPath, kOld);
                }
                const Files oldSet = Snapshot(dataPath);
                // Taken before the install, this holds just "luagame", so any staging or retired
                // folder that survives recovery makes the later comparison fail.
                const std::set<std::string> beside = Entries(dir.Path());
                DirectoryContentSource source(package());
                engine::CapturedLog log;
                {
                    InstallOptions options;
                    options.switchMode = mode;
                    options.durable = false;
                    options.folderRename = &MountPointRename;
                    ContentInstaller installer(dataPath, source, {}, options);
                    for (size_t i = 0; i < stopAfter; ++i) {
                        installer.Step(std::chrono::microseconds(0));
                    }
                    finished = installer.state() == ContentInstaller::State::Succeeded;
                    // An installer stopped early may still be running, but it must not have
                    // failed: the refused renames are a reason to swap the content inside the
                    // folder, not to give up.
                    ASSERT_NE(installer.state(), ContentInstaller::State::Failed)
                        << installer.error();
                }
                ASSERT_TRUE(RecoverContentDir(dataPath).ok());
                const Files now = Snapshot(dataPath);
                EXPECT_TRUE(now == oldSet || now == newSet);
                if (finished) {
                    EXPECT_EQ(now, newSet);
                    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "replacing what it holds"));
                    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
                }
                EXPECT_EQ(Entries(dir.Path()), beside) << "nothing left beside it";
                // No top-level name in the old or new set begins with a dot, so one that does is a
                // leftover of the swap.
                for (const std::string& name : Entries(dataPath)) {
                    EXPECT_NE(name[0], '.') << name << " left inside it";
                }
                ASSERT_LT(stopAfter, 100u);
            }
            // stopAfter has been raised once past the finishing round, so with four new files,
            // more than 8 here means at least eight units were needed. That is two for each file,
            // since the swap inside adds steps to those of the copying.
            EXPECT_GT(stopAfter, 2 * kNew.size()) << "the swap inside is done step by step";
        }
    }
}

TEST_F(ContentInstallerTest, AMountPointThatCannotTakeTheContentSaysWhyAndLeavesNothing) {
    MakeContent(package(), kNew);
    MakeContent(data(), kOld);
    const Files oldSet = Snapshot(data());
    const std::set<std::string> beside = Entries(dir_.Path());
    DirectoryContentSource source(package());
    InstallOptions options;
    options.durable = false;
    options.folderRename = &BrokenMountRename;
    ContentInstaller installer(data(), source, {}, options);
    ASSERT_EQ(installer.RunToEnd(), ContentInstaller::State::Failed);
    // The message must name both paths and carry the system's text for EIO, so that the cause can
    // be told from the log alone.
    EXPECT_NE(installer.error().find("cannot move " + StagingPathFor(data()).string() + " into " +
                                     data().string() + ": Input/output error"),
              std::string::npos)
        << installer.error();
    EXPECT_EQ(installer.fault(), ContentInstaller::Fault::DataPath) << "not the package's";
    EXPECT_EQ(Snapshot(data()), oldSet);
    EXPECT_EQ(Entries(dir_.Path()), beside) << "no staging folder left";
    // The swap inside may have begun before the move failed, so the data path itself is searched
    // for leftovers as well as the folder around it.
    for (const std::string& name : Entries(data())) {
        EXPECT_NE(name[0], '.') << name << " left inside it";
    }
}

TEST(ContentSwitchTest, RecoveryRestoresOldContentRetiredBeforeTheSecondRename) {
    TempDir dir;
    fs::path dataPath = dir.Path() / "luagame";
    MakeContent(dataPath, kOld);
    const Files oldSet = Snapshot(dataPath);
    // The staging folder is filled by hand, without an installer, so the switch can be stopped at
    // an exact step.
    MakeContent(StagingPathFor(dataPath), kNew);
    ContentSwitch contentSwitch(StagingPathFor(dataPath), dataPath, ContentSwitch::Mode::TwoRenames,
                                false);
    ASSERT_TRUE(contentSwitch.Step().ok());  // flush
    ASSERT_TRUE(contentSwitch.Step().ok());  // data path -> retired
    // This is the gap between the two renames: the old set lies in the retired folder, the new one
    // in staging, and nothing is at the data path.
    EXPECT_FALSE(fs::exists(dataPath));
    engine::CapturedLog log;
    // With a trailing slash the path has an empty file name, and a suffix simply added to it would
    // point inside the folder; recovery must still find the folders beside it.
    ASSERT_TRUE(RecoverContentDir(dataPath.string() + "/").ok());
    // The staged set is complete, but the switch did not finish, so recovery must go back to the
    // old content and not forward to the new.
    EXPECT_EQ(Snapshot(dataPath), oldSet);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "restoring"));
}

}  // namespace
}  // namespace content
