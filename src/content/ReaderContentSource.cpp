/*
 * Forwards reads to the engine's reader, with the root address put in front of the path and the
 * reader's result repacked for the caller.
 */
#include "content/ReaderContentSource.h"

#include "content/ContentPath.h"

namespace content {

void ReaderContentSource::Read(const std::string& relativePath, ReadDone done) {
    // Checked before joining, as the root and path are simply concatenated.
    if (!IsSafeContentPath(relativePath)) {
        PackagedReadResult refused;
        refused.error = "unsafe content path refused: " + relativePath;
        done(std::move(refused));
        return;
    }
    // The callback is moved into the lambda because the read may finish after this call returns.
    reader_.Read(root_ + relativePath, [done = std::move(done)](engine::ContentReadResult read) {
        PackagedReadResult result;
        result.ok = read.ok;
        result.bytes = std::move(read.bytes);
        result.error = std::move(read.error);
        done(std::move(result));
    });
}

std::optional<std::filesystem::path> ReaderContentSource::LocalFile(
    const std::string& relativePath) const {
    if (engine::ContentReader::HasScheme(root_) || !IsSafeContentPath(relativePath)) {
        return std::nullopt;
    }
    return std::filesystem::path(root_ + relativePath);
}

}  // namespace content
