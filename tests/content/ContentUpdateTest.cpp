/*
 * Checks updates that are staged beside the installed content and switched in as a whole. Begin
 * verifies the signed manifest and works out what to download; each file is then written to its
 * target, accepted by digest, and Apply replaces the installed set once all are there. The tests
 * compare snapshots of the data folder before and after, so a refused, unfinished or interrupted
 * update must leave the old set byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "content/ContentFiles.h"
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
using testing::NewPrivateKeyPem;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteText;

// Builds files.txt from path and contents. The map is sorted, so the same files give the same
// text, which matters because the result is signed.
std::string Listing(const Files& files) {
    std::string text;
    for (const auto& [path, body] : files) {
        text += path + "|" + Md5Hex(body) + "\n";
    }
    return text;
}

class ContentUpdateTest : public ::testing::Test {
protected:
    // Installs the old set first and takes the snapshot after files.txt is written, so the old
    // list is part of what must survive. The new manifest is signed with a key made for this test,
    // and the signature is over the very bytes in manifest_.
    void SetUp() override {
        for (const auto& [path, body] : oldFiles_) {
            WriteText(data() / path, body);
        }
        WriteText(data() / "files.txt", Listing(oldFiles_));
        oldSnapshot_ = Snapshot(data());
        pem_ = NewPrivateKeyPem();
        publicKey_ = PublicKeyBase64(pem_).value();
        std::string text = Listing(newFiles_);
        manifest_.assign(text.begin(), text.end());
        signature_ = SignManifest(manifest_, pem_).value();
    }
    // A level below the temporary folder, so a path climbing out with ../ would still land inside
    // dir_.
    fs::path data() const { return dir_.Path() / "luagame"; }

    // Plays the part of the network: it writes the body to the staged target and leaves checking
    // to AcceptDownload. A failed ASSERT here ends only this helper, not the test that called it.
    void Download(StagedContentUpdate& update, const std::string& path, const std::string& body) {
        auto target = update.DownloadTarget(path);
        ASSERT_TRUE(target.has_value()) << path;
        ASSERT_TRUE(WriteFileText(*target, body).ok());
    }

    TempDir dir_;
    const Files oldFiles_ = {{"lua/lua.unity3d", "scripts v6"}, {"b.txt", "old b"}};
    // Against the old set this has one file unchanged, one changed and one new, so exactly b.txt
    // and c/d.txt need downloading.
    const Files newFiles_ = {
        {"lua/lua.unity3d", "scripts v6"}, {"b.txt", "new b"}, {"c/d.txt", "new d"}};
    Files oldSnapshot_;
    std::string pem_;
    std::string publicKey_;
    std::vector<uint8_t> manifest_;
    std::vector<uint8_t> signature_;
};

TEST_F(ContentUpdateTest, VerifiedDownloadsReplaceTheSetWithTheNewManifestLast) {
    auto begun = StagedContentUpdate::Begin(data(), manifest_, signature_, publicKey_);
    ASSERT_TRUE(begun.ok()) << begun.error();
    StagedContentUpdate& update = begun.value();
    std::vector<std::string> downloads;
    for (const auto& e : update.Downloads()) {
        downloads.push_back(e.path);
    }
    EXPECT_EQ(downloads, (std::vector<std::string>{"b.txt", "c/d.txt"}))
        << "the unchanged file is not downloaded";
    // A file that is not to be downloaded has no target, so nothing can be written over it by
    // mistake.
    EXPECT_FALSE(update.DownloadTarget("lua/lua.unity3d").has_value());

    // A cut-short download has a plausible name and part of the bytes: refused, deleted.
    Download(update, "b.txt", "new");
    engine::CapturedLog log;
    EXPECT_FALSE(update.AcceptDownload("b.txt").ok());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "download of b.txt refused"));
    EXPECT_FALSE(fs::exists(*update.DownloadTarget("b.txt")));
    // A refusal is not final: the target is still offered, and a complete second download is
    // accepted.
    Download(update, "b.txt", "new b");
    ASSERT_TRUE(update.AcceptDownload("b.txt").ok());
    // Apply fails as long as a file is missing, but the update stays usable, and the next steps
    // finish it.
    EXPECT_FALSE(update.Apply().ok()) << "c/d.txt is still missing";
    EXPECT_EQ(Snapshot(data()), oldSnapshot_);

    Download(update, "c/d.txt", "new d");
    ASSERT_TRUE(update.AcceptDownload("c/d.txt").ok());
    ASSERT_TRUE(update.Apply().ok());
    // Checked separately because Snapshot leaves the marker out.
    EXPECT_EQ(ReadContentOrigin(data()), ContentOrigin::Update);
    Files expected = newFiles_;
    expected["files.txt"] = std::string(manifest_.begin(), manifest_.end());
    expected["files.txt.sig"] = std::string(signature_.begin(), signature_.end());
    EXPECT_EQ(Snapshot(data()), expected);
    EXPECT_FALSE(fs::exists(StagingPathFor(data())));
}

TEST_F(ContentUpdateTest, UnsignedOrBadlySignedManifestsAreRefused) {
    auto tampered = manifest_;
    // The sorted manifest begins with b.txt, so this changes one letter and the list still reads
    // as well formed. Only the signature check can refuse it.
    tampered[0] = 'B';
    struct Case {
        const char* name;
        std::vector<uint8_t> manifest;
        std::optional<std::vector<uint8_t>> signature;
        std::string key;
        engine::LogLevel level;
    };
    // Without a key no update can be verified, which is logged as a warning; a missing or wrong
    // signature is an error.
    const Case cases[] = {
        {"no key configured", manifest_, signature_, "", engine::LogLevel::Warning},
        {"missing signature", manifest_, std::nullopt, publicKey_, engine::LogLevel::Error},
        {"changed manifest", tampered, signature_, publicKey_, engine::LogLevel::Error},
    };
    for (const auto& c : cases) {
        engine::CapturedLog log;
        auto begun = StagedContentUpdate::Begin(data(), c.manifest, c.signature, c.key);
        EXPECT_FALSE(begun.ok()) << c.name;
        EXPECT_TRUE(log.Contains(c.level, "content update refused")) << c.name;
        // Refusal comes before staging, so not even an empty folder may remain.
        EXPECT_FALSE(fs::exists(StagingPathFor(data()))) << c.name;
        EXPECT_EQ(Snapshot(data()), oldSnapshot_) << c.name;
    }
    // A signed manifest with an unsafe path is still refused and writes nothing outside.
    std::string evil = "../outside.txt|" + Md5Hex(std::string("x")) + "\n";
    // Signed with the right key, so the signature holds and the refusal has to come from the path
    // check.
    std::vector<uint8_t> evilBytes(evil.begin(), evil.end());
    auto begun = StagedContentUpdate::Begin(data(), evilBytes,
                                            SignManifest(evilBytes, pem_).value(), publicKey_);
    EXPECT_FALSE(begun.ok());
    EXPECT_EQ(Snapshot(data()), oldSnapshot_);
}

TEST_F(ContentUpdateTest, CrashBeforeTheSwitchLeavesTheOldSet) {
    {
        // The inner block makes the update object go away before recovery runs, as it would in a
        // new process.
        auto begun = StagedContentUpdate::Begin(data(), manifest_, signature_, publicKey_);
        ASSERT_TRUE(begun.ok());
        Download(begun.value(), "b.txt", "new b");
        ASSERT_TRUE(begun.value().AcceptDownload("b.txt").ok());
        // The process dies here: nothing is applied or abandoned.
    }
    ASSERT_TRUE(RecoverContentDir(data()).ok());
    EXPECT_EQ(Snapshot(data()), oldSnapshot_);
    EXPECT_FALSE(fs::exists(StagingPathFor(data())));
}

}  // namespace
}  // namespace content
