#pragma once
// Applies a downloaded content update without ever running unchecked content. The new
// "files.txt" must carry a valid Ed25519 signature; the whole new set is laid out in the
// staging folder (files already present with the right MD5 are linked in, the others are
// downloaded there and must match their MD5 to count); only when every file is there does
// the new "files.txt" go in, last, and ContentSwitch swap the set into the data path.
// Any failure leaves the previous content whole.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentManifest.h"
#include "content/ContentResult.h"
#include "content/ContentSwitch.h"

namespace content {

// "更新失败!>", sent with the file that failed.
inline constexpr const char* kUpdateFailedMessage = "更新失败!>";

class StagedContentUpdate {
public:
    // Checks the signature with the configured public key (base64 of 32 bytes; an empty
    // setting refuses the update with a logged warning), parses the manifest, and stages
    // every file already present locally with its listed MD5. The manifest must list
    // `requiredFiles`, and the data path must be a content folder (CheckReplaceable).
    static engine::Outcome<StagedContentUpdate> Begin(
        const std::filesystem::path& dataPath, std::vector<uint8_t> manifestBytes,
        std::optional<std::vector<uint8_t>> signature, std::string_view publicKeyBase64,
        const std::vector<std::string>& requiredFiles = {});

    // Files still to download, in manifest order.
    const std::vector<ContentManifestEntry>& Downloads() const { return downloads_; }
    // Where the download of `path` must be written, inside the staging folder (its folder
    // is created); nothing for a path that is not one of Downloads().
    std::optional<std::filesystem::path> DownloadTarget(const std::string& path) const;
    // Checks a finished download: a file whose MD5 does not match (a partial or wrong
    // download) is deleted and refused.
    ContentStatus AcceptDownload(const std::string& path);
    bool AllDownloaded() const { return accepted_.size() == downloads_.size(); }

    // Writes the new "files.txt" (and its signature) into the staging folder, then
    // switches. Refused while a download is still missing.
    ContentStatus Apply(ContentSwitch::Mode mode = ContentSwitch::BestMode(), bool durable = true);
    // Gives up: removes the staging folder.
    void Abandon();

    const ContentManifest& Manifest() const { return manifest_; }

private:
    StagedContentUpdate() = default;

    std::filesystem::path dataPath_;
    std::filesystem::path staging_;
    std::vector<uint8_t> manifestBytes_;
    std::vector<uint8_t> signature_;
    ContentManifest manifest_;
    std::vector<ContentManifestEntry> downloads_;
    std::set<std::string> accepted_;
};

}  // namespace content
