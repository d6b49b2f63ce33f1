/*
 * Checks MD5 digests of byte strings against well-known values, then digests of files against such
 * values or against the in-memory digest of the same bytes. The file tests work in a scratch
 * folder made before and removed after each test, and their failure cases expect an error made of
 * the path and the cause.
 */
#include "engine/crypto/Md5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

class Md5FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: ctest runs the tests of a binary in parallel processes.
        folder_ = std::filesystem::path(LUAGAME_BINARY_DIR) / "test-tmp" / "md5" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was killed may have left files here, since its TearDown did not get to run;
        // removing a folder that does not exist is no error.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const auto path = folder_ / name;
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

TEST(Md5Test, KnownDigestsInLowerCaseHexWithLeadingZeros) {
    // The empty digest holds bytes below 16 (00, 04), so the zero padding is checked.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Bytes, not a C string: an embedded zero is hashed.
    EXPECT_EQ(Md5Hex(std::string("\0", 1)), "93b885adfe0da089cdf634904fd59f71");
}

TEST_F(Md5FileTest, FileDigestMatchesItsBytes) {
    const FileDigest fox =
        Md5HexOfFile(Write("fox.txt", "The quick brown fox jumps over the lazy dog"));
    ASSERT_TRUE(fox.ok()) << fox.error;
    EXPECT_EQ(fox.hex, "9e107d9d372bb6826bd81d3542a419d6");

    EXPECT_EQ(Md5HexOfFile(Write("empty.txt", "")).hex, "d41d8cd98f00b204e9800998ecf8427e");

    // Larger than one read, with bytes of every value.
    std::string big;
    // 7 and 256 share no factor, so each stretch of 256 bytes holds every byte value once.
    for (int i = 0; i < 300000; ++i) {
        big.push_back(static_cast<char>(i * 7));
    }
    EXPECT_EQ(Md5HexOfFile(Write("big.bin", big)).hex, Md5Hex(big));
}

TEST_F(Md5FileTest, FailureCarriesTheCauseAndNoDigest) {
    const FileDigest missing = Md5HexOfFile(folder_ / "missing.txt");
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.hex.empty());
    EXPECT_EQ(missing.error, (folder_ / "missing.txt").string() + ": No such file or directory");

    const FileDigest folder = Md5HexOfFile(folder_);
    EXPECT_FALSE(folder.ok());
    EXPECT_TRUE(folder.hex.empty());
    EXPECT_EQ(folder.error, folder_.string() + ": is a folder, not a regular file");

    const FileDigest device = Md5HexOfFile("/dev/zero");
    EXPECT_EQ(device.error, "/dev/zero: is a device, not a regular file");

    { std::ofstream(folder_ / "three.txt") << "abc"; }
    // The limit is inclusive: three bytes fail against 2 and pass against 3.
    const FileDigest big = Md5HexOfFile(folder_ / "three.txt", 2);
    EXPECT_TRUE(big.hex.empty());
    EXPECT_EQ(big.error, (folder_ / "three.txt").string() + ": larger than the limit of 2 bytes");
    EXPECT_TRUE(Md5HexOfFile(folder_ / "three.txt", 3).ok());
}

}  // namespace
}  // namespace engine
