#pragma once
// MD5 digests as 32 lower-case hexadecimal digits, the form content manifests compare as
// plain text. MD5 is used for change detection only, never for security.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// MD5 of the given bytes.
std::string Md5Hex(std::string_view bytes);

// The digest of a file, or the reason it could not be taken.
struct FileDigest {
    std::string hex;    // 32 digits when ok(), else empty (never a partial result)
    std::string error;  // empty on success, else e.g. "/x/y: No such file or directory"

    bool ok() const { return error.empty(); }
};

// MD5 of the file's bytes. Opens it read-only, hashes it in one pass and closes it
// before the text is built.
FileDigest Md5HexOfFile(const std::filesystem::path& path);

}  // namespace engine
