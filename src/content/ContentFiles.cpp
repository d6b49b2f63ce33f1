/*
 * Moves whole files between disk and memory through POSIX descriptors and compares MD5 texts.
 * Reads and writes loop until all bytes are through, since one system call may handle fewer than
 * asked, and failures come back as results carrying the path and the system's error text. The
 * digest functions pass their work on to the engine.
 */
#include "content/ContentFiles.h"

#include "engine/crypto/Md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace content {

namespace {

// Closes the descriptor on each way out of the reading function; a failed open leaves -1, which is
// skipped.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string ErrnoText() {
    return std::strerror(errno);
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

engine::Outcome<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
    using Result = engine::Outcome<std::vector<uint8_t>>;
    FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        return Result::Fail("cannot open " + path.string() + ": " + ErrnoText());
    }
    struct stat info;
    if (::fstat(file.fd, &info) != 0) {
        return Result::Fail("cannot read " + path.string() + ": " + ErrnoText());
    }
    std::vector<uint8_t> bytes;
    // The size is a first guess that saves regrowing. A file of 10 bytes fills the buffer, which
    // then grows to 65546; the next read returns 0 and the buffer is cut back to 10.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (true) {
        // There must be room before each read: a read of zero bytes returns 0, which the loop
        // would take for the end of the file.
        if (done == bytes.size()) {
            // The file may have grown since fstat; keep reading until the end.
            bytes.resize(bytes.size() + 65536);
        }
        ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived, so the same read is tried
            // again.
            if (errno == EINTR) {
                continue;
            }
            return Result::Fail("cannot read " + path.string() + ": " + ErrnoText());
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return Result::Ok(std::move(bytes));
}

// A failed write leaves a short file at `path`. ContentInstaller therefore writes into its staging
// folder, which it removes on such a failure.
ContentStatus WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return ContentStatus::Fail("cannot create " + path.string() + ": " + ErrnoText());
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Taken before close, which may overwrite errno.
            std::string text = ErrnoText();
            ::close(fd);
            return ContentStatus::Fail("cannot write " + path.string() + ": " + text);
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a full disk only at close.
    if (::close(fd) != 0) {
        return ContentStatus::Fail("cannot write " + path.string() + ": " + ErrnoText());
    }
    return ContentStatus::Ok();
}

ContentStatus WriteFileText(const std::filesystem::path& path, const std::string& text) {
    return WriteFileBytes(path,
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Md5Hex(std::span<const uint8_t> bytes) {
    return engine::Md5Hex(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Md5Hex(const std::string& text) {
    return engine::Md5Hex(text);
}

engine::Outcome<std::string> Md5File(const std::filesystem::path& path) {
    engine::FileDigest digest = engine::Md5HexOfFile(path);
    if (!digest.ok()) {
        return engine::Outcome<std::string>::Fail("md5file() fail, error:" + digest.error);
    }
    return engine::Outcome<std::string>::Ok(std::move(digest.hex));
}

// Only the manifest's side is trimmed and lowered, so `hex` must already be lower case: " AB12 "
// matches "ab12", but "ab12" does not match "AB12".
bool Md5Matches(const std::string& manifestMd5, const std::string& hex) {
    std::string text = Trimmed(manifestMd5);
    if (text.size() != hex.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != hex[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace content
