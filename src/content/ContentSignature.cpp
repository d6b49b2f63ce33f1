/*
 * Signs and checks manifest bytes with Ed25519 through libcrypto. For a check, the base64 text of
 * the public key is decoded to 32 raw bytes, made into a key and used to verify a 64-byte
 * signature. For signing, PEM text is read into a private key, which either signs the bytes or
 * yields the base64 of its public half, the same text the check takes. Keys and contexts are made
 * per call and held by unique_ptr, so the early returns need no clean-up.
 */
#include "content/ContentSignature.h"

#include "engine/crypto/Base64.h"
#include "engine/crypto/Libcrypto.h"

#include <cctype>
#include <memory>

namespace content {

namespace {

using engine::Libcrypto;

// unique_ptr runs a deleter only on a non-null pointer, so a create call that returned null leads
// to no free call.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { Libcrypto().EVP_PKEY_free(key); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { Libcrypto().EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { Libcrypto().BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// White space is dropped first, so a setting with a trailing newline or wrapped lines still
// decodes. A 32-byte key is 44 characters: 44 / 4 * 3 gives 33 bytes, and its one "=" brings that
// down to 32.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    std::string clean;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            clean.push_back(c);
        }
    }
    // Base64 comes in groups of four characters. Refusing empty text here also keeps the look at
    // the last characters below within bounds.
    if (clean.empty() || clean.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(clean.size() / 4 * 3);
    int n = Libcrypto().EVP_DecodeBlock(out.data(),
                                        reinterpret_cast<const unsigned char*>(clean.data()),
                                        static_cast<int>(clean.size()));
    if (n < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t padding = 0;
    // At most two "=" can end a base64 text, and the size check above guarantees at least four
    // characters to look at.
    while (padding < 2 && clean[clean.size() - 1 - padding] == '=') {
        ++padding;
    }
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

// Returns null for every failure, so callers have one message for an unusable library, unreadable
// PEM and a key of another type.
KeyPtr ReadPrivateKey(std::string_view pem) {
    if (!Libcrypto().error.empty()) {
        return nullptr;
    }
    std::unique_ptr<BIO, BioFree> bio(
        Libcrypto().BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    KeyPtr key(Libcrypto().PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // PEM can hold other kinds of key, such as RSA, which would parse well but not give the
    // 64-byte signature that the check demands.
    if (key && Libcrypto().EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        return nullptr;
    }
    return key;
}

}  // namespace

const char* SignatureCheckText(SignatureCheck check) {
    switch (check) {
        case SignatureCheck::Valid:
            return "signature valid";
        case SignatureCheck::NoPublicKey:
            return "no content-signing public key is configured";
        case SignatureCheck::BadPublicKey:
            return "the content-signing public key is not base64 of 32 bytes";
        case SignatureCheck::MissingSignature:
            return "files.txt.sig is missing";
        case SignatureCheck::Invalid:
            return "files.txt.sig does not match files.txt";
    }
    return "unknown signature state";
}

SignatureCheck VerifyManifestSignature(std::span<const uint8_t> manifest,
                                       const std::optional<std::vector<uint8_t>>& signature,
                                       std::string_view publicKeyBase64) {
    // Text of nothing but white space counts as no key, as does empty text, because the loop then
    // leaves blank true.
    bool blank = true;
    for (char c : publicKeyBase64) {
        blank = blank && std::isspace(static_cast<unsigned char>(c));
    }
    if (blank) {
        return SignatureCheck::NoPublicKey;
    }
    if (!Libcrypto().error.empty()) {
        return SignatureCheck::Invalid;  // nothing to check with: refused, as a bad signature
    }
    // The key is judged before the signature, so a wrong setting is reported as such even when the
    // signature is missing too.
    auto raw = DecodeBase64(publicKeyBase64);
    if (!raw || raw->size() != 32) {
        return SignatureCheck::BadPublicKey;
    }
    KeyPtr key(Libcrypto().EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(),
                                                       raw->size()));
    if (!key) {
        return SignatureCheck::BadPublicKey;
    }
    if (!signature) {
        return SignatureCheck::MissingSignature;
    }
    if (signature->size() != 64) {
        return SignatureCheck::Invalid;
    }
    // Ed25519 does its own hashing, so the digest type passed to the init call is null and the
    // whole message goes into one EVP_DigestVerify call.
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(Libcrypto().EVP_MD_CTX_new());
    if (!ctx ||
        Libcrypto().EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return SignatureCheck::Invalid;
    }
    int ok = Libcrypto().EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                                          manifest.data(), manifest.size());
    // The call gives 1 only for a match; 0 and negative error values both end as Invalid.
    return ok == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

engine::Outcome<std::vector<uint8_t>> SignManifest(std::span<const uint8_t> manifest,
                                                   std::string_view privateKeyPem) {
    using Result = engine::Outcome<std::vector<uint8_t>>;
    KeyPtr key = ReadPrivateKey(privateKeyPem);
    if (!key) {
        return Result::Fail("the signing key is not an Ed25519 private key in PEM form");
    }
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(Libcrypto().EVP_MD_CTX_new());
    // Goes in as the room in the buffer and comes back as the length written, to which the vector
    // is then cut.
    size_t size = 64;
    std::vector<uint8_t> signature(size);
    if (!ctx ||
        Libcrypto().EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        Libcrypto().EVP_DigestSign(ctx.get(), signature.data(), &size, manifest.data(),
                                   manifest.size()) != 1) {
        return Result::Fail("signing files.txt failed");
    }
    signature.resize(size);
    return Result::Ok(std::move(signature));
}

engine::Outcome<std::string> PublicKeyBase64(std::string_view privateKeyPem) {
    using Result = engine::Outcome<std::string>;
    KeyPtr key = ReadPrivateKey(privateKeyPem);
    if (!key) {
        return Result::Fail("the signing key is not an Ed25519 private key in PEM form");
    }
    uint8_t raw[32];
    // In and out as well: the buffer's room first, then the key's length, which must be 32 for the
    // base64 to pass the check in VerifyManifestSignature.
    size_t size = sizeof(raw);
    if (Libcrypto().EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1 || size != 32) {
        return Result::Fail("cannot read the public half of the signing key");
    }
    return Result::Ok(
        engine::Base64::Encode(std::string_view(reinterpret_cast<const char*>(raw), sizeof raw)));
}

}  // namespace content
