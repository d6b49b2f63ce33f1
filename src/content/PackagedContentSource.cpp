/*
 * Serves packaged files from a folder: each path is resolved against the root by ContentFilePath,
 * and the file is read whole before Read returns.
 */
#include "content/PackagedContentSource.h"

#include "content/ContentFiles.h"
#include "content/ContentPath.h"

namespace content {

void DirectoryContentSource::Read(const std::string& relativePath, ReadDone done) {
    PackagedReadResult result;
    auto path = ContentFilePath(root_, relativePath);
    // A refused path still reaches the callback as a failed result, so the caller gets its one
    // answer on every branch.
    if (!path) {
        result.error = "unsafe content path refused: " + relativePath;
        done(std::move(result));
        return;
    }
    auto bytes = ReadFileBytes(*path);
    if (bytes) {
        result.ok = true;
        result.bytes = std::move(bytes.value());
    } else {
        result.error = bytes.error();
    }
    done(std::move(result));
}

std::optional<std::filesystem::path> DirectoryContentSource::LocalFile(
    const std::string& relativePath) const {
    return ContentFilePath(root_, relativePath);
}

}  // namespace content
