// The signature check of a downloaded files.txt: a public key setting, a files.txt.sig
// (or none) and the manifest. A fixed key signs one fixed manifest; the check accepts that
// pair and nothing else.
//
// The input: one byte of flags, then the parts the flags say come from the input, each
// but the last with a length byte in front.
//   1  the key setting is the input's text instead of the fixed key's
//   2  there is no signature file
//   4  the signature is the input's bytes instead of the fixed one
//   8  the manifest is the input's bytes instead of the signed one
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <optional>

#include "FuzzSupport.h"
#include "content/ContentSignature.h"

namespace {

struct Signed {
    std::string publicKey;
    std::vector<uint8_t> manifest;
    std::vector<uint8_t> signature;
};

std::string FixedKeyPem() {
    std::array<uint8_t, 32> seed{};
    for (size_t i = 0; i < seed.size(); ++i) {
        seed[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    EVP_PKEY* key =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
    BIO* bio = BIO_new(BIO_s_mem());
    if (!key || !bio ||
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        __builtin_trap();
    }
    char* text = nullptr;
    long size = BIO_get_mem_data(bio, &text);
    std::string pem(text, static_cast<size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

const Signed& Fixed() {
    static const Signed fixed = [] {
        const std::string pem = FixedKeyPem();
        const std::string text = "lua/lua.unity3d|0123456789abcdef0123456789abcdef\n";
        Signed s;
        s.publicKey = content::PublicKeyBase64(pem).value();
        s.manifest.assign(text.begin(), text.end());
        s.signature = content::SignManifest(s.manifest, pem).value();
        return s;
    }();
    return fixed;
}

// The next part of the input: `length` bytes after a length byte, or all that is left.
std::vector<uint8_t> Take(const uint8_t*& data, size_t& size, bool last) {
    size_t length = size;
    if (!last) {
        length = size == 0 ? 0 : std::min<size_t>(data[0], size - 1);
        data += size == 0 ? 0 : 1;
        size -= size == 0 ? 0 : 1;
    }
    std::vector<uint8_t> part(data, data + length);
    data += length;
    size -= length;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const Signed& fixed = Fixed();
    const uint8_t flags = data[0];
    ++data;
    --size;
    const bool ownKey = flags & 1, noSignature = flags & 2, ownSignature = flags & 4,
               ownManifest = flags & 8;
    std::string key = fixed.publicKey;
    if (ownKey) {
        auto bytes = Take(data, size, !ownSignature && !ownManifest);
        key.assign(bytes.begin(), bytes.end());
    }
    std::optional<std::vector<uint8_t>> signature = fixed.signature;
    if (noSignature) {
        signature.reset();
    } else if (ownSignature) {
        signature = Take(data, size, !ownManifest);
    }
    std::vector<uint8_t> manifest = ownManifest ? Take(data, size, true) : fixed.manifest;

    const content::SignatureCheck check =
        content::VerifyManifestSignature(manifest, signature, key);
    const bool keyIsFixed = key == fixed.publicKey;
    const bool pairIsFixed = signature == fixed.signature && manifest == fixed.manifest;
    // Only the signed pair passes, and with the fixed key it always does.
    if (check == content::SignatureCheck::Valid && !pairIsFixed) {
        __builtin_trap();
    }
    if (keyIsFixed && pairIsFixed && check != content::SignatureCheck::Valid) {
        __builtin_trap();
    }
    // A good key with no signature file is named as such, whatever the manifest.
    if (keyIsFixed && !signature && check != content::SignatureCheck::MissingSignature) {
        __builtin_trap();
    }
    return 0;
}
