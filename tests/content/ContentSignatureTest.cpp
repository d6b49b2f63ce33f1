/*
 * Signs a small manifest with a fresh Ed25519 key and checks that verification tells the possible
 * failures apart. One good set of manifest, signature and public key is made first, and each
 * failing case changes a single part of it, so the expected result can have only one cause.
 */
#include <gtest/gtest.h>

#include "content/ContentSignature.h"
#include "content/ContentTestSupport.h"

namespace content {
namespace {

using testing::NewPrivateKeyPem;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ContentSignatureTest, GoodBadAndMissingSignatures) {
    const std::string pem = NewPrivateKeyPem();
    const std::string publicKey = PublicKeyBase64(pem).value();
    // An Ed25519 public key has 32 bytes; base64 turns each started group of 3 into 4 characters,
    // so 11 groups give 44.
    EXPECT_EQ(publicKey.size(), 44u);
    const auto manifest = Bytes("lua/lua.unity3d|0123456789abcdef0123456789abcdef\n");
    const auto signature = SignManifest(manifest, pem).value();
    ASSERT_EQ(signature.size(), 64u);

    auto tampered = manifest;
    tampered[0] = 'L';
    auto flipped = signature;
    // One flipped bit keeps the length at 64, so this case gets past a length check and has to
    // fail in the verification itself.
    flipped[10] ^= 1;
    const std::string otherKey = PublicKeyBase64(NewPrivateKeyPem()).value();
    const std::vector<uint8_t> shortSig(signature.begin(), signature.begin() + 63);

    struct Case {
        const char* name;
        std::vector<uint8_t> manifest;
        std::optional<std::vector<uint8_t>> signature;
        std::string key;
        SignatureCheck expected;
    };
    // A key of only spaces counts as not configured, while AAAA is valid base64 but decodes to
    // just 3 of the 32 bytes. A trailing newline is accepted, as a key read from a text file often
    // has one.
    const Case cases[] = {
        {"good", manifest, signature, publicKey, SignatureCheck::Valid},
        {"good, key with newline", manifest, signature, publicKey + "\n", SignatureCheck::Valid},
        {"changed manifest", tampered, signature, publicKey, SignatureCheck::Invalid},
        {"changed signature", manifest, flipped, publicKey, SignatureCheck::Invalid},
        {"short signature", manifest, shortSig, publicKey, SignatureCheck::Invalid},
        {"other key", manifest, signature, otherKey, SignatureCheck::Invalid},
        {"missing signature", manifest, std::nullopt, publicKey, SignatureCheck::MissingSignature},
        {"no key", manifest, signature, "  ", SignatureCheck::NoPublicKey},
        {"key not base64", manifest, signature, "not*base64*at*all*", SignatureCheck::BadPublicKey},
        {"key too short", manifest, signature, "AAAA", SignatureCheck::BadPublicKey},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VerifyManifestSignature(c.manifest, c.signature, c.key), c.expected) << c.name;
    }
    EXPECT_FALSE(SignManifest(manifest, "not a key").ok());
}

}  // namespace
}  // namespace content
