/*
 * Both public calls run through one function, which checks the key, IV and input lengths before it
 * touches libcrypto, then takes a single cipher context through set-up, update and final. A
 * failure comes back as a failed Outcome whose text begins with the operation's name.
 */
#include "engine/crypto/Aes256Cbc.h"

#include "engine/crypto/Libcrypto.h"

#include <memory>

namespace engine {
namespace {

constexpr size_t kBlockSize = 16;

// Lets each early return in Run free the context without a call of its own.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { Libcrypto().EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

bool ValidKeyLength(size_t keyLength) {
    return keyLength == 32 || keyLength == 24 || keyLength == 16;
}

// Null for any other length; Run has already refused those through ValidKeyLength, so the two
// lists of lengths must stay the same.
const EVP_CIPHER* CipherForKey(const LibcryptoApi& crypto, size_t keyLength) {
    switch (keyLength) {
        case 32:
            return crypto.EVP_aes_256_cbc();
        case 24:
            return crypto.EVP_aes_192_cbc();
        case 16:
            return crypto.EVP_aes_128_cbc();
        default:
            return nullptr;
    }
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

Outcome<std::string> Run(bool encrypt, std::string_view input, std::string_view key,
                         std::string_view iv) {
    using R = Outcome<std::string>;
    const char* what = encrypt ? "Encrypt" : "Decrypt";
    if (!ValidKeyLength(key.size())) {
        return R::Fail(std::string(what) + ": key is " + std::to_string(key.size()) +
                       " bytes; an AES key must be 16, 24 or 32 bytes");
    }
    if (iv.size() != kBlockSize) {
        return R::Fail(std::string(what) + ": IV is " + std::to_string(iv.size()) +
                       " bytes; it must be 16 bytes");
    }
    // Padded cipher text holds at least one block, so empty input is refused as well; 20 bytes
    // fail because 20 % 16 leaves 4.
    if (!encrypt && (input.empty() || input.size() % kBlockSize != 0)) {
        return R::Fail("Decrypt: cipher text of " + std::to_string(input.size()) +
                       " bytes is not a whole number of 16-byte blocks");
    }
    const LibcryptoApi& crypto = Libcrypto();
    // Must come before the first call through the function table.
    if (!crypto.error.empty()) {
        return R::Fail(std::string(what) + ": " + crypto.error);
    }
    CipherContext context(crypto.EVP_CIPHER_CTX_new());
    if (!context ||
        crypto.EVP_CipherInit_ex(context.get(), CipherForKey(crypto, key.size()), nullptr,
                                 Bytes(key), Bytes(iv), encrypt ? 1 : 0) != 1) {
        return R::Fail(std::string(what) + ": cipher set-up failed");
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough: 16 plain bytes become 32, and an
    // empty plain text becomes 16.
    std::string output(input.size() + kBlockSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    if (crypto.EVP_CipherUpdate(context.get(), out, &written, Bytes(input),
                                static_cast<int>(input.size())) != 1) {
        return R::Fail(std::string(what) + ": cipher failed");
    }
    int last = 0;
    // Continues right after what the update wrote. Encrypting emits the padded last block here;
    // decrypting checks the padding and strips it.
    if (crypto.EVP_CipherFinal_ex(context.get(), out + written, &last) != 1) {
        return R::Fail(encrypt ? "Encrypt: cipher failed"
                               : "Decrypt: bad padding (wrong key or damaged data)");
    }
    // Cuts the buffer to the real length: 32 cipher bytes holding 20 plain ones start with 48, get
    // 16 from the update and 4 from the final step, and end at 20.
    output.resize(static_cast<size_t>(written + last));
    return R::Ok(std::move(output));
}

}  // namespace

Outcome<std::string> Aes256Cbc::Encrypt(std::string_view plain, std::string_view key,
                                        std::string_view iv) {
    return Run(true, plain, key, iv);
}

Outcome<std::string> Aes256Cbc::Decrypt(std::string_view cipher, std::string_view key,
                                        std::string_view iv) {
    return Run(false, cipher, key, iv);
}

}  // namespace engine
