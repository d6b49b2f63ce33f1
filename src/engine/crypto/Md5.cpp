/*
 * Computes MD5 over a byte range or a file, both by way of a fresh context, updates, Finish and
 * ToHex. A file that cannot be opened or read is reported in FileDigest::error, while a failure to
 * set up or finish the digest throws std::runtime_error. Callers of the file version therefore
 * have both to handle.
 */
#include "engine/crypto/Md5.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace engine {
namespace {

constexpr size_t kDigestSize = 16;
using Digest = std::array<unsigned char, kDigestSize>;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string ToHex(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (unsigned char byte : digest) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

DigestContext NewMd5Context() {
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 is not available from OpenSSL");
    }
    return context;
}

// Finalising ends the computation: the context takes no more data without a new initialisation.
Digest Finish(EVP_MD_CTX* context) {
    Digest digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &size) != 1 || size != kDigestSize) {
        throw std::runtime_error("MD5 digest failed");
    }
    return digest;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    DigestContext context = NewMd5Context();
    if (EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    return ToHex(Finish(context.get()));
}

FileDigest Md5HexOfFile(const std::filesystem::path& path) {
    Digest digest{};
    {
        File file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            return {{}, path.string() + ": " + std::strerror(errno)};
        }
        DigestContext context = NewMd5Context();
        std::array<char, 64 * 1024> buffer;
        size_t read = 0;
        // Cleared so that a value left by an earlier call is not reported as the cause of a read
        // failure.
        errno = 0;
        // Memory use stays fixed whatever the file size. An empty file skips the loop and gives
        // the MD5 of no bytes.
        while ((read = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
            EVP_DigestUpdate(context.get(), buffer.data(), read);
        }
        // fread returns 0 both at the end and on an error; only ferror tells them apart. Returning
        // here keeps the digest of a partly read file from getting out.
        if (std::ferror(file.get())) {
            // Copied first, because building the message may change errno.
            const int cause = errno;
            return {{}, path.string() + ": " + (cause ? std::strerror(cause) : "read error")};
        }
        digest = Finish(context.get());
    }
    return {ToHex(digest), {}};
}

}  // namespace engine
