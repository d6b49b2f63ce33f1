#pragma once
// MD5 digests as 32 lower-case hexadecimal digits, the form content manifests compare as
// plain text. MD5 is used for change detection only, never for security.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// MD5 of the given bytes.
std::string Md5Hex(std::string_view bytes);

// MD5 of bytes given piece by piece, e.g. while they are copied.
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(Md5Stream&&) noexcept;
    Md5Stream& operator=(Md5Stream&&) noexcept;
    void Update(std::string_view bytes);
    // The digest of everything given so far; the stream is not usable afterwards.
    std::string FinishHex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of a file, or the reason it could not be taken.
struct FileDigest {
    std::string hex;    // 32 digits when ok(), else empty (never a partial result)
    std::string error;  // empty on success, else e.g. "/x/y: No such file or directory"

    bool ok() const { return error.empty(); }
};

// MD5 of the file's bytes. Opens it read-only, hashes it in one pass and closes it
// before the text is built. Only a regular file of at most `maxBytes` is read: a device,
// a pipe or a folder (or a file growing past the limit while read) is an error, so a call
// always ends.
FileDigest Md5HexOfFile(const std::filesystem::path& path,
                        uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

}  // namespace engine
