/*
 * Reads, writes, copies and hashes content files over POSIX descriptors, retrying reads and writes
 * that a signal interrupted. File errors come back as values holding the path and a reason, not as
 * exceptions. Copying feeds each chunk to the digest and then to the target, so one pass yields
 * both the file and its MD5. Hashing many files runs on a small thread pool that takes indices
 * from a shared counter and joins before it returns.
 */
#include "content/ContentFiles.h"

#include "engine/crypto/Md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace content {

namespace {

// Closes the descriptor on every way out of the scope; a negative one is skipped. An instance must
// not be copied, since both copies would close the same number.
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

// Narrows the range from both sides; text of white space alone gives an empty string, because
// begin meets end. The casts matter because isspace is undefined for negative char values.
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
    // The size is only a first guess. A 100-byte file fills the buffer, which then grows to 65636
    // so that the next read can return 0 and prove the end; the final resize trims it back to 100.
    // An empty file also grows first, since a read into zero bytes would look like the end.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (true) {
        if (done == bytes.size()) {
            // The file may have grown since fstat; keep reading until the end.
            bytes.resize(bytes.size() + 65536);
        }
        ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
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

ContentStatus WriteFileBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // The old bytes are gone from here on, and a later failure leaves a partial file behind, so a
    // caller must not use the path after an error.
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

void ForEachInParallel(size_t count, const std::function<void(size_t)>& work) {
    if (count == 0) {
        return;
    }
    // hardware_concurrency may return 0, hence the floor of 1. Three items on eight cores give 3
    // threads: two in the pool and the caller. The early return for a count of 0 keeps `threads -
    // 1` from wrapping round.
    const size_t threads =
        std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;
    auto run = [&] {
        // The atomic increment gives each index to exactly one thread, so a slow item holds up
        // only the thread that took it.
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failedLock);
                if (!failed) {
                    failed = std::current_exception();
                }
                // Pushes the counter to the end so that no thread takes a new index. Calls already
                // under way still finish; indices not yet taken never run.
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t) {
            pool.emplace_back(run);
        }
    } catch (const std::system_error&) {
        // No more threads to be had (the browser build has none): the rest runs here.
    }
    run();  // never throws: failures are kept in `failed`
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (failed) {
        std::rethrow_exception(failed);
    }
}

std::vector<engine::Outcome<std::string>> Md5Files(
    const std::vector<std::filesystem::path>& paths) {
    std::vector<std::optional<engine::Outcome<std::string>>> digests(paths.size());
    // Each call fills only its own slot, so no lock is needed and the order of the paths is kept.
    // An exception would leave the function here, so every slot is set when the loop below
    // dereferences it.
    ForEachInParallel(paths.size(), [&](size_t i) { digests[i] = Md5File(paths[i]); });
    std::vector<engine::Outcome<std::string>> results;
    results.reserve(paths.size());
    for (auto& digest : digests) {
        results.push_back(std::move(*digest));
    }
    return results;
}

HashedCopy CopyFileHashed(const std::filesystem::path& from, const std::filesystem::path& to) {
    HashedCopy copy;
    FdCloser source{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (source.fd < 0) {
        copy.error = "cannot open " + from.string() + ": " + ErrnoText();
        copy.sourceFault = true;
        return copy;
    }
    // A folder or a device named as a file is the source's fault, found before anything is
    // created.
    struct stat info;
    if (::fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        copy.error = "cannot read " + from.string() + ": not a regular file";
        copy.sourceFault = true;
        return copy;
    }
    FdCloser target{::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (target.fd < 0) {
        copy.error = "cannot create " + to.string() + ": " + ErrnoText();
        return copy;
    }
    ::posix_fadvise(source.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr size_t kChunk = 256 * 1024;
    // Left uninitialised: every byte used is read into it first.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunk]);
    engine::Md5Stream digest;
    while (true) {
        ssize_t n = ::read(source.fd, buffer.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            copy.error = "cannot read " + from.string() + ": " + ErrnoText();
            copy.sourceFault = true;
            return copy;
        }
        if (n == 0) {
            break;
        }
        digest.Update(
            std::string_view(reinterpret_cast<const char*>(buffer.get()), static_cast<size_t>(n)));
        size_t done = 0;
        while (done < static_cast<size_t>(n)) {
            // A write may take fewer bytes than asked, so the whole chunk is drained before the
            // buffer is filled again.
            ssize_t w = ::write(target.fd, buffer.get() + done, static_cast<size_t>(n) - done);
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                copy.error = "cannot write " + to.string() + ": " + ErrnoText();
                return copy;
            }
            done += static_cast<size_t>(w);
        }
    }
    // Some file systems report a full disk only at close.
    const int fd = target.fd;
    // Hands ownership to the explicit close below. If the destructor closed the number a second
    // time, it could hit a file that another copying thread had opened meanwhile.
    target.fd = -1;
    if (::close(fd) != 0) {
        copy.error = "cannot write " + to.string() + ": " + ErrnoText();
        return copy;
    }
    copy.md5 = digest.FinishHex();
    return copy;
}

// Only the manifest's text is lowered, so `hex` must be lower-case already: AB12 with a trailing
// newline matches ab12, but nothing matches a `hex` of AB12. Comparing the lengths first keeps the
// index within both strings.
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
