/*
 * Exercises the file helpers on real files in a temporary folder: a copy that hashes as it goes,
 * digests of one or many files, and a parallel loop over indices. Expected values come from a
 * second route: a copy is compared with Md5Hex of the text in memory, and a batch of digests with
 * Md5File on each path. The failure tests also check which side of a copy is blamed, the source or
 * the target.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/ContentFiles.h"
#include "content/ContentTestSupport.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteText;

std::string ReadText(const fs::path& file) {
    auto bytes = ReadFileBytes(file).value();
    return std::string(bytes.begin(), bytes.end());
}

TEST(ContentFilesTest, HashedCopyWritesTheSameBytesAndTheirDigest) {
    TempDir dir;
    // Across the copy's chunk size, exactly on it, and empty.
    for (size_t size : {size_t{0}, size_t{1}, size_t{256 * 1024}, size_t{700001}}) {
        std::string text;
        for (size_t i = 0; i < size; ++i) {
            // The cast keeps the low byte, and 7 is odd, so the pattern repeats only every 256
            // bytes.
            text.push_back(static_cast<char>(i * 7 + size));
        }
        WriteText(dir.Path() / "from", text);
        // The target already exists and is longer than the copies of 0 and 1 bytes, so a copy that
        // did not truncate it would leave an old tail.
        WriteText(dir.Path() / "to", "old bytes, longer than some of the copies");
        HashedCopy copy = CopyFileHashed(dir.Path() / "from", dir.Path() / "to");
        ASSERT_TRUE(copy.ok()) << copy.error;
        EXPECT_EQ(ReadText(dir.Path() / "to"), text) << size;
        EXPECT_EQ(copy.md5, Md5Hex(text)) << size;
    }
}

TEST(ContentFilesTest, HashedCopyFailuresSayWhichSide) {
    TempDir dir;
    WriteText(dir.Path() / "from", std::string(100000, 'x'));
    HashedCopy missing = CopyFileHashed(dir.Path() / "absent", dir.Path() / "to");
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.sourceFault);
    EXPECT_TRUE(missing.md5.empty());
    HashedCopy folder = CopyFileHashed(dir.Path(), dir.Path() / "to");
    EXPECT_TRUE(folder.sourceFault);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos) << folder.error;
    // Both copies above named this target, so a bad source must not leave a file there.
    EXPECT_FALSE(fs::exists(dir.Path() / "to"));
    // The source is good here, so the missing parent folder must count against the target.
    HashedCopy noFolder = CopyFileHashed(dir.Path() / "from", dir.Path() / "no/such/to");
    EXPECT_FALSE(noFolder.ok());
    EXPECT_FALSE(noFolder.sourceFault);
    EXPECT_NE(noFolder.error.find("cannot create"), std::string::npos) << noFolder.error;
    if (fs::exists("/dev/full")) {
        // Every write to it fails as on a full disk.
        HashedCopy full = CopyFileHashed(dir.Path() / "from", "/dev/full");
        EXPECT_FALSE(full.ok());
        EXPECT_FALSE(full.sourceFault);
        EXPECT_NE(full.error.find("cannot write"), std::string::npos) << full.error;
        EXPECT_TRUE(full.md5.empty());
    }
}

TEST(ContentFilesTest, Md5FilesGivesEachPathItsOwnResultInOrder) {
    TempDir dir;
    std::vector<fs::path> paths;
    for (int i = 0; i < 100; ++i) {
        paths.push_back(dir.Path() / std::to_string(i));
        // Paths 3, 13, ... 93 are never written, which scatters ten errors among the digests; path
        // 0 is an empty file.
        if (i % 10 != 3) {
            WriteText(paths.back(), std::string(static_cast<size_t>(i) * 1000, 'a' + i % 26));
        }
    }
    paths.push_back(dir.Path());  // a folder is an error, not a digest
    auto results = Md5Files(paths);
    ASSERT_EQ(results.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        auto one = Md5File(paths[i]);
        ASSERT_EQ(results[i].ok(), one.ok()) << i;
        EXPECT_EQ(results[i] ? results[i].value() : results[i].error(),
                  one ? one.value() : one.error())
            << i;
    }
    EXPECT_TRUE(Md5Files({}).empty());
}

TEST(ContentFilesTest, ForEachInParallelRunsEachIndexOnceAndCarriesBackAThrow) {
    // The callbacks may run on several threads at once, so plain int counters would be a data
    // race.
    std::vector<std::atomic<int>> seen(1000);
    ForEachInParallel(seen.size(), [&](size_t i) { ++seen[i]; });
    for (const auto& count : seen) {
        EXPECT_EQ(count.load(), 1);
    }
    // The throw has to reach the caller; an exception that escapes a thread's own function ends
    // the process.
    EXPECT_THROW(ForEachInParallel(100,
                                   [](size_t i) {
                                       if (i == 42) {
                                           throw std::runtime_error("42");
                                       }
                                   }),
                 std::runtime_error);
}

}  // namespace
}  // namespace content
