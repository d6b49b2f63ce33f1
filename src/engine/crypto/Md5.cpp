/*
 * Computes MD5 through libcrypto and returns it as hex text, from bytes in memory, from a stream
 * of pieces or from a file. Each way gets a context from NewMd5Context, feeds it with
 * EVP_DigestUpdate and ends in Finish and ToHex. A missing libcrypto is thrown as a runtime_error,
 * while a file that cannot be opened or read is reported in FileDigest::error.
 */
#include "engine/crypto/Md5.h"

#include "engine/crypto/Libcrypto.h"

#include "engine/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace engine {
namespace {

constexpr size_t kDigestSize = 16;
using Digest = std::array<unsigned char, kDigestSize>;

// unique_ptr skips the deleter for null, so it runs just for a context libcrypto made, when the
// function pointer is known to be set.
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { Libcrypto().EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Owns one descriptor. Copying is deleted because two owners would close the same number twice,
// the second time perhaps hitting a file opened since.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    bool ok() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string ToHex(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        // High half first: byte 0x3f gives '3', then 'f'.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

DigestContext NewMd5Context() {
    const LibcryptoApi& crypto = Libcrypto();
    // Checked before any call, since a failed load leaves every pointer null.
    if (!crypto.error.empty()) {
        throw std::runtime_error("MD5 needs libcrypto: " + crypto.error);
    }
    DigestContext context(crypto.EVP_MD_CTX_new());
    if (!context || crypto.EVP_DigestInit_ex(context.get(), crypto.EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available from OpenSSL");
    }
    return context;
}

Digest Finish(EVP_MD_CTX* context) {
    Digest digest{};
    unsigned int size = 0;
    if (Libcrypto().EVP_DigestFinal_ex(context, digest.data(), &size) != 1 || size != kDigestSize) {
        throw std::runtime_error("MD5 digest failed");
    }
    return digest;
}

}  // namespace

struct Md5Stream::Context {
    DigestContext digest = NewMd5Context();
};

Md5Stream::Md5Stream() : context_(std::make_unique<Context>()) {}
// Defaulted here, not in the header, because unique_ptr needs the complete Context to destroy it.
// A moved-from stream has a null context_ and may only be destroyed or assigned to.
Md5Stream::~Md5Stream() = default;
Md5Stream::Md5Stream(Md5Stream&&) noexcept = default;
Md5Stream& Md5Stream::operator=(Md5Stream&&) noexcept = default;

void Md5Stream::Update(std::string_view bytes) {
    if (Libcrypto().EVP_DigestUpdate(context_->digest.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
}

std::string Md5Stream::FinishHex() {
    return ToHex(Finish(context_->digest.get()));
}

std::string Md5Hex(std::string_view bytes) {
    DigestContext context = NewMd5Context();
    if (Libcrypto().EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    return ToHex(Finish(context.get()));
}

FileDigest Md5HexOfFile(const std::filesystem::path& path, uint64_t maxBytes) {
    // Lives outside the block, so the descriptor, context and buffer are gone before ToHex runs.
    Digest digest{};
    {
        // Non-blocking, so opening a pipe with no writer cannot hang; a regular file reads
        // as usual.
        Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!file.ok()) {
            return {{}, path.string() + ": " + std::strerror(errno)};
        }
        // Asked of the open descriptor, not the path, so the file checked is the file read even if
        // the path is replaced meanwhile.
        struct stat info;
        if (::fstat(file.get(), &info) != 0) {
            return {{}, path.string() + ": " + std::strerror(errno)};
        }
        if (!S_ISREG(info.st_mode)) {
            return {{}, path.string() + ": " + NotRegularFileReason(info.st_mode)};
        }
        if (static_cast<uint64_t>(info.st_size) > maxBytes) {
            return {{},
                    path.string() + ": larger than the limit of " + std::to_string(maxBytes) +
                        " bytes"};
        }
        DigestContext context = NewMd5Context();
        std::array<char, 64 * 1024> buffer;
        uint64_t total = 0;
        while (true) {
            ssize_t read = ::read(file.get(), buffer.data(), buffer.size());
            if (read < 0) {
                // A signal interrupted the read before any byte arrived, so trying again loses
                // nothing.
                if (errno == EINTR) {
                    continue;
                }
                return {{}, path.string() + ": " + std::strerror(errno)};
            }
            if (read == 0) {
                break;
            }
            total += static_cast<uint64_t>(read);
            // Exactly maxBytes is accepted: with a limit of 100000, reads of 65536 and 34464 bytes
            // pass, and one byte more fails.
            if (total > maxBytes) {
                return {{},
                        path.string() + ": grew past the limit of " + std::to_string(maxBytes) +
                            " bytes while read"};
            }
            Libcrypto().EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(read));
        }
        digest = Finish(context.get());
    }
    return {ToHex(digest), {}};
}

}  // namespace engine
