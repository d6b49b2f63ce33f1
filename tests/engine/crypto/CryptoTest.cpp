/*
 * Checks the engine's ciphers, Base64 and GUIDs against outside references where there are some.
 * Encryption is compared with the openssl tool in both directions, so a mistake that Encrypt and
 * Decrypt share can't cancel itself out. Base64 uses fixed vectors plus a round trip, and GUIDs
 * are checked by the layout of their digits and bytes. Failures come back in an Outcome, and the
 * tests also match parts of the error text, so rewording a message can break them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/crypto/Aes256Cbc.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Guid.h"
#include "support/OpensslCli.h"

namespace engine {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kIv = "abcdefghijklmnop";

TEST(Aes256CbcTest, OpensslDecryptsWhatWeEncryptAndBack) {
    // The lengths matter: empty, exactly one block, less than a block, and multi-byte UTF-8, where
    // the size counts bytes and not characters.
    for (std::string plain : {std::string(""), std::string("exactly 16 bytes"),
                              std::string("{\"a\":1}"), std::string("排行榜 — ünïcode ✓")}) {
        Outcome<std::string> cipher = Aes256Cbc::Encrypt(plain, kKey, kIv);
        ASSERT_TRUE(cipher.ok()) << cipher.error();
        // Padding is added even when the text already fills its blocks: 0 bytes give 16, 7 give
        // 16, and 16 give 32.
        EXPECT_EQ(cipher.value().size(), (plain.size() / 16 + 1) * 16) << "PKCS#7 adds a block";
        int exitCode = 0;
        // The cipher bytes travel as Base64 text here, so this check also relies on Base64::Encode
        // being right.
        EXPECT_EQ(
            testsupport::OpensslDecryptBase64(Base64::Encode(cipher.value()), kKey, kIv, exitCode),
            plain);
        EXPECT_EQ(exitCode, 0);

        // CBC with a fixed key and IV is deterministic, so both sides must produce identical
        // bytes, not merely texts that decrypt alike.
        std::string theirs = testsupport::OpensslEncrypt(plain, kKey, kIv, true, exitCode);
        ASSERT_EQ(exitCode, 0);
        EXPECT_EQ(theirs, cipher.value());
        Outcome<std::string> back = Aes256Cbc::Decrypt(theirs, kKey, kIv);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back.value(), plain);
    }
}

TEST(Aes256CbcTest, ShorterValidKeysSelectAes128And192) {
    // The key length picks the variant: 16 bytes mean AES-128 and 24 mean AES-192, despite the
    // class name.
    for (std::string key : {kKey.substr(0, 16), kKey.substr(0, 24)}) {
        Outcome<std::string> cipher = Aes256Cbc::Encrypt("hello", key, kIv);
        ASSERT_TRUE(cipher.ok()) << cipher.error();
        int exitCode = 0;
        EXPECT_EQ(testsupport::OpensslEncrypt("hello", key, kIv, true, exitCode), cipher.value());
    }
}

TEST(Aes256CbcTest, WrongKeyOrIvLengthIsAClearError) {
    // 31 and 33 sit on either side of the valid 32, and 15 just below the valid 16, so a range
    // check in place of exact lengths would fail here.
    for (size_t length : {0u, 15u, 31u, 33u}) {
        std::string key(length, 'k');
        Outcome<std::string> encrypted = Aes256Cbc::Encrypt("x", key, kIv);
        EXPECT_FALSE(encrypted.ok());
        EXPECT_NE(encrypted.error().find("key is " + std::to_string(length) + " bytes"),
                  std::string::npos)
            << encrypted.error();
        // The input is one whole block, so its length is acceptable and the key is what gets
        // refused.
        EXPECT_FALSE(Aes256Cbc::Decrypt(std::string(16, '\0'), key, kIv).ok());
    }
    Outcome<std::string> badIv = Aes256Cbc::Encrypt("x", kKey, "short");
    EXPECT_NE(badIv.error().find("IV is 5 bytes"), std::string::npos) << badIv.error();
}

TEST(Aes256CbcTest, BadPaddingAndPartialBlocksAreErrors) {
    int exitCode = 0;
    // One block whose last plain byte ('f' = 0x66) is no valid PKCS#7 padding.
    std::string unpadded =
        testsupport::OpensslEncrypt("0123456789abcdef", kKey, kIv, false, exitCode);
    ASSERT_EQ(exitCode, 0);
    // Without padding, 16 bytes in give 16 out. A padded result would be 32 bytes and would
    // decrypt without an error.
    ASSERT_EQ(unpadded.size(), 16u);
    Outcome<std::string> padding = Aes256Cbc::Decrypt(unpadded, kKey, kIv);
    EXPECT_FALSE(padding.ok());
    EXPECT_NE(padding.error().find("bad padding"), std::string::npos) << padding.error();

    // Zero is a multiple of 16 but is still refused, because padded cipher text holds at least one
    // block.
    for (size_t length : {0u, 15u, 17u}) {
        Outcome<std::string> partial = Aes256Cbc::Decrypt(std::string(length, 'c'), kKey, kIv);
        EXPECT_NE(partial.error().find("not a whole number of 16-byte blocks"), std::string::npos)
            << length;
    }
}

TEST(Base64Test, KnownVectorsAndEveryByteRoundTrip) {
    // The lengths cover each remainder modulo 3, hence two, one and no padding signs. The bytes FB
    // FF split into the six-bit values 62, 63 and 60, which reach the last two letters of the
    // alphabet, '+' and '/'.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64::Encode(bytes), text);
        Outcome<std::string> decoded = Base64::Decode(text);
        ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), bytes);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<char>(i));
    }
    EXPECT_EQ(Base64::Decode(Base64::Encode(all)).value(), all);
}

TEST(Base64Test, MalformedTextIsAnError) {
    // These cover lengths that are no multiple of four, too much padding, data after padding,
    // characters outside the alphabet, white space, and the URL-safe letters '-' and '_'.
    for (std::string text :
         {"Zg=", "Zm9vY", "Z===", "====", "Zg=a", "Z=g=", "Zm9v!A==", "Zm 9v", "Zm9v\n", "-_8="}) {
        Outcome<std::string> decoded = Base64::Decode(text);
        EXPECT_FALSE(decoded.ok()) << "accepted \"" << text << "\"";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(decoded.error().rfind("Base64: ", 0), 0u) << decoded.error();
    }
}

TEST(GuidTest, RandomVersion4WithPlatformByteOrder) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        Guid guid = Guid::NewGuid();
        std::string hex = guid.ToHex();
        ASSERT_EQ(hex.size(), 32u);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        // Two digits make a byte, so digit 12 is the high half of byte 6 and digit 16 the high
        // half of byte 8. The variant's top bits are 10, which leaves 8, 9, a or b.
        EXPECT_EQ(hex[12], '4') << "version nibble";
        EXPECT_NE(std::string("89ab").find(hex[16]), std::string::npos) << "variant";
        std::string text = guid.ToString();
        EXPECT_EQ(text, hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                            hex.substr(16, 4) + "-" + hex.substr(20));
        seen.insert(hex);

        const auto& t = guid.TextOrderBytes();
        auto b = guid.ToByteArray();
        // The first group of four bytes and the next two groups of two are each reversed, and the
        // last eight bytes keep their order. Text byte 6, which holds the version, therefore ends
        // up at index 7.
        EXPECT_EQ((std::array<uint8_t, 8>{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]}),
                  (std::array<uint8_t, 8>{t[3], t[2], t[1], t[0], t[5], t[4], t[7], t[6]}));
        EXPECT_TRUE(std::equal(b.begin() + 8, b.end(), t.begin() + 8));
        EXPECT_EQ(b[7] >> 4, 4) << "the version lands in the top byte of the first eight";
    }
    // The set drops duplicates, so a repeated GUID would make it smaller than the number of
    // rounds.
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace engine
