/*
 * Builds a complete new content set in a staging folder and switches it in. Begin checks the
 * signed manifest, links the files whose MD5 already fits and lists the rest as downloads. For
 * each of those the caller asks DownloadTarget where to write, then has AcceptDownload check the
 * result; Apply adds the signature, origin and manifest and runs the ContentSwitch. Until Apply,
 * the data path is only read, so an update can be dropped with Abandon at no loss to the content
 * in use.
 */
#include "content/ContentUpdate.h"

#include <system_error>

#include "content/ContentFiles.h"
#include "content/ContentOrigin.h"
#include "content/ContentPath.h"
#include "content/ContentSignature.h"
#include "engine/log/Log.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// Hard links share the file's bytes, so staging unchanged files costs nothing; a copy
// is the fallback where links are not possible.
ContentStatus StageExisting(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) {
        return ContentStatus::Fail("cannot create folder " + to.parent_path().string() + ": " +
                                   ec.message());
    }
    // Afterwards both names stand for one file, so writing into the staged one in place would
    // change the content in use as well.
    fs::create_hard_link(from, to, ec);
    if (!ec) {
        return ContentStatus::Ok();
    }
    auto bytes = ReadFileBytes(from);
    if (!bytes) {
        return ContentStatus::Fail(bytes.error());
    }
    return WriteFileBytes(to, bytes.value());
}

}  // namespace

engine::Outcome<StagedContentUpdate> StagedContentUpdate::Begin(
    const fs::path& dataPath, std::vector<uint8_t> manifestBytes,
    std::optional<std::vector<uint8_t>> signature, std::string_view publicKeyBase64,
    const std::vector<std::string>& requiredFiles) {
    using Result = engine::Outcome<StagedContentUpdate>;
    // Asked before any work, so a folder that must not be replaced is refused before files are
    // downloaded for it; the switch asks again right before swapping.
    if (auto s = CheckReplaceable(dataPath); !s) {
        return Result::Fail(s.error());
    }
    // Comes before parsing, so paths and sums from the manifest are used only once its bytes have
    // passed the signature check.
    SignatureCheck check = VerifyManifestSignature(manifestBytes, signature, publicKeyBase64);
    if (check == SignatureCheck::NoPublicKey) {
        engine::Log::Warning(std::string("content update refused: ") + SignatureCheckText(check));
        return Result::Fail(SignatureCheckText(check));
    }
    if (check != SignatureCheck::Valid) {
        engine::Log::Error(std::string("content update refused: ") + SignatureCheckText(check));
        return Result::Fail(SignatureCheckText(check));
    }
    std::string text(manifestBytes.begin(), manifestBytes.end());
    auto parsed = ContentManifest::Parse(text);
    if (!parsed) {
        return Result::Fail("downloaded " + parsed.error());
    }
    if (auto s = parsed.value().RequireFiles(requiredFiles); !s) {
        return Result::Fail("downloaded " + s.error());
    }

    StagedContentUpdate update;
    update.dataPath_ = dataPath;
    update.staging_ = StagingPathFor(dataPath);
    update.manifestBytes_ = std::move(manifestBytes);
    // The optional holds a value here, because a missing signature never gives Valid.
    update.signature_ = std::move(*signature);
    update.manifest_ = std::move(parsed.value());

    std::error_code ec;
    fs::remove_all(update.staging_, ec);
    fs::create_directories(update.staging_, ec);
    if (ec) {
        return Result::Fail("cannot create " + update.staging_.string() + ": " + ec.message());
    }
    // The files already present are hashed on every core, then linked in manifest order.
    std::vector<fs::path> locals;
    locals.reserve(update.manifest_.entries.size());
    for (const auto& entry : update.manifest_.entries) {
        locals.push_back(dataPath / entry.path);
    }
    // digests[i] belongs to entries[i]. A file that is missing or cannot be read has no digest and
    // so lands among the downloads.
    const std::vector<engine::Outcome<std::string>> digests = Md5Files(locals);
    for (size_t i = 0; i < locals.size(); ++i) {
        const ContentManifestEntry& entry = update.manifest_.entries[i];
        const auto& md5 = digests[i];
        // Plain text comparison: an upper-case MD5 in the manifest is downloaded again.
        if (md5 && md5.value() == entry.md5) {
            if (auto s = StageExisting(locals[i], update.staging_ / entry.path); !s) {
                update.Abandon();
                return Result::Fail(s.error());
            }
        } else {
            update.downloads_.push_back(entry);
        }
    }
    return Result::Ok(std::move(update));
}

// Gives a target only for paths listed as downloads. Files linked from the data path get none,
// which keeps callers from writing through a link into the content in use.
std::optional<fs::path> StagedContentUpdate::DownloadTarget(const std::string& path) const {
    for (const auto& entry : downloads_) {
        if (entry.path == path) {
            auto target = ContentFilePath(staging_, path);
            if (target) {
                std::error_code ec;
                fs::create_directories(target->parent_path(), ec);
            }
            return target;
        }
    }
    return std::nullopt;
}

// Call this after the file is written to its DownloadTarget. Only paths accepted here count
// towards Apply.
ContentStatus StagedContentUpdate::AcceptDownload(const std::string& path) {
    const ContentManifestEntry* wanted = nullptr;
    for (const auto& entry : downloads_) {
        if (entry.path == path) {
            wanted = &entry;
        }
    }
    if (wanted == nullptr) {
        return ContentStatus::Fail(path + " is not a download of this update");
    }
    fs::path target = staging_ / path;
    auto md5 = Md5File(target);
    if (!md5 || !Md5Matches(wanted->md5, md5.value())) {
        // The refused file is deleted and any earlier acceptance withdrawn, yet the path stays in
        // the download list, so it can be fetched and offered again.
        std::error_code ec;
        fs::remove(target, ec);
        accepted_.erase(path);
        std::string why = md5 ? "MD5 does not match files.txt" : md5.error();
        engine::Log::Error("download of " + path + " refused: " + why);
        return ContentStatus::Fail("download of " + path + " refused: " + why);
    }
    accepted_.insert(path);
    return ContentStatus::Ok();
}

ContentStatus StagedContentUpdate::Apply(ContentSwitch::Mode mode, bool durable) {
    // With five downloads and three accepted, the message says that 2 are missing, and nothing has
    // been written yet.
    if (!AllDownloaded()) {
        return ContentStatus::Fail("content update is missing " +
                                   std::to_string(downloads_.size() - accepted_.size()) +
                                   " download(s)");
    }
    if (auto s = WriteFileBytes(staging_ / kContentSignatureName, signature_); !s) {
        return s;
    }
    if (auto s = WriteContentOrigin(staging_, ContentOrigin::Update); !s) {
        return s;
    }
    // Written last, so a staging folder with a files.txt already has its other parts. The bytes
    // are those received, not text rebuilt from the parsed entries, since the signature covers
    // them exactly.
    if (auto s = WriteFileBytes(staging_ / kContentManifestName, manifestBytes_); !s) {
        return s;
    }
    ContentSwitch contentSwitch(staging_, dataPath_, mode, durable);
    return contentSwitch.Run();
}

// Removing a linked file takes away only its staged name; the data path keeps the file. Errors are
// ignored, as RecoverContentDir removes the staging folder at the next start.
void StagedContentUpdate::Abandon() {
    std::error_code ec;
    fs::remove_all(staging_, ec);
}

}  // namespace content
