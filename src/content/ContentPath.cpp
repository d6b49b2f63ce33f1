/*
 * Decides whether a path from a manifest may be used below a content root, and joins it to the
 * root if so. The check works on the text alone and never touches the disk, so it gives the same
 * answer whether or not the file exists. The joining function runs the check itself, so its
 * callers need not.
 */
#include "content/ContentPath.h"

#include <cctype>
#include <string>

#include "content/ContentOrigin.h"
#include "engine/log/Log.h"

namespace content {

bool IsSwitchFolderName(std::string_view name) {
    return name == kInnerStagingName || name == kInnerRetiringName || name == kInnerRetiredName;
}

bool IsSafeContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    // Just the first component is compared, and by its exact name: ".content-old/a" is refused,
    // "a/.content-old" is not.
    if (IsSwitchFolderName(path.substr(0, path.find('/'))) || path == kContentOriginName) {
        return false;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        return false;
    }
    size_t start = 0;
    // The `<=` catches a trailing "/": for "a/" the second round starts at 2, the size, and finds
    // an empty part. For "a/b" the start becomes 4, past the size of 3, and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // An empty or "." part would let two spellings name one file ("a//b", "a/./b"),
        // and a trailing "/" names a folder.
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> ContentFilePath(const std::filesystem::path& root,
                                                     std::string_view path) {
    if (!IsSafeContentPath(path)) {
        engine::Log::Error("unsafe content path refused: " + std::string(path));
        return std::nullopt;
    }
    return root / std::filesystem::path(std::string(path));
}

}  // namespace content
