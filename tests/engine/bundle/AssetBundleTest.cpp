/*
 * Writes asset bundles in memory, opens them again from bytes or a file, and checks both the
 * contents and the errors for damaged archives. Bundles are zip archives: opening reads the
 * directory and refuses a broken structure, while damage to an entry's data, size or checksum
 * shows only when that entry is read. Tests therefore expect most entry faults to pass the open
 * and fail in Read. Damaged samples are made by changing bytes of a good bundle or by laying out a
 * small zip by hand.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/bundle/AssetBundleArchive.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "support/TempDir.h"

namespace engine {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Covers the shapes an entry can take: long and repetitive, short, and empty. The names are added
// out of sorted order, so a reader that returns them sorted cannot do so by luck.
std::vector<uint8_t> SampleBundle() {
    AssetBundleWriter writer;
    writer.Add("b/second.json", std::string(5000, 'x') + "{\"a\":1}");
    writer.Add("First.txt", std::string("hello"));
    writer.Add("empty", std::vector<uint8_t>{});
    auto built = writer.Build();
    EXPECT_TRUE(built.ok()) << built.error();
    return built.value();
}

TEST(AssetBundleTest, RoundTripFromBytesAndFile) {
    std::vector<uint8_t> bytes = SampleBundle();
    testsupport::TempDir dir;
    auto path = dir.Path() / "asset_bundle_test.unity3d";
    {
        // The inner block closes the stream, which flushes it; without that OpenFile could find a
        // file that is not fully written.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    auto fromBytes = AssetBundleArchive::OpenBytes(bytes);
    auto fromFile = AssetBundleArchive::OpenFile(path);
    for (auto* opened : {&fromBytes, &fromFile}) {
        ASSERT_TRUE(opened->ok()) << opened->error();
        const AssetBundleArchive& bundle = opened->value();
        // Sorted by byte value, so the capital F comes before the small b.
        EXPECT_EQ(bundle.EntryNames(),
                  (std::vector<std::string>{"First.txt", "b/second.json", "empty"}));
        EXPECT_EQ(bundle.Read("First.txt").value(), Bytes("hello"));
        EXPECT_EQ(bundle.Read("b/second.json").value(),
                  Bytes(std::string(5000, 'x') + "{\"a\":1}"));
        // An empty entry is a successful read of no bytes, unlike a missing name, which is an
        // error.
        EXPECT_TRUE(bundle.Read("empty").value().empty());
        EXPECT_FALSE(bundle.Contains("first.txt")) << "entry names are case-sensitive";
        auto missing = bundle.Read("nope.txt");
        ASSERT_FALSE(missing.ok());
        EXPECT_NE(missing.error().find("no entry nope.txt"), std::string::npos);
    }
}

// The second writer adds its names in another order and adds a.txt twice; the later content
// replaces "old", so both hold the same two entries. The last check builds one writer twice, so
// building must not use up its entries.
TEST(AssetBundleTest, SameEntriesGiveSameBytesWhateverTheOrder) {
    AssetBundleWriter a;
    a.Add("z.txt", std::string("zz"));
    a.Add("a.txt", std::string("aa"));
    AssetBundleWriter b;
    b.Add("a.txt", std::string("old"));
    b.Add("z.txt", std::string("zz"));
    b.Add("a.txt", std::string("aa"));
    EXPECT_EQ(a.Build().value(), b.Build().value());
    EXPECT_EQ(a.Build().value(), a.Build().value());
}

TEST(AssetBundleTest, EmptyWriterGivesAnOpenableEmptyBundle) {
    auto built = AssetBundleWriter().Build();
    ASSERT_TRUE(built.ok());
    auto opened = AssetBundleArchive::OpenBytes(built.value());
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_TRUE(opened.value().EntryNames().empty());
}

TEST(AssetBundleTest, TruncatedOrGarbageArchivesAreErrors) {
    std::vector<uint8_t> good = SampleBundle();
    // From nothing at all to a bundle short of one byte. The last one matters because the record
    // that leads to the directory stands at the end of a zip.
    std::vector<std::vector<uint8_t>> damaged = {
        {},
        Bytes("not a zip at all, just text"),
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
        std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
        std::vector<uint8_t>(good.begin(), good.end() - 1),
    };
    for (const auto& bytes : damaged) {
        // The second argument is the name used in errors; bytes in memory have no path of their
        // own to report.
        auto opened = AssetBundleArchive::OpenBytes(bytes, "ui.unity3d");
        ASSERT_FALSE(opened.ok()) << "size " << bytes.size();
        EXPECT_NE(opened.error().find("ui.unity3d"), std::string::npos) << opened.error();
    }
    auto noFile = AssetBundleArchive::OpenFile("/nonexistent/x.unity3d");
    ASSERT_FALSE(noFile.ok());
    EXPECT_NE(noFile.error().find("/nonexistent/x.unity3d"), std::string::npos);
}

TEST(AssetBundleTest, CorruptEntryDataIsAReadError) {
    AssetBundleWriter writer;
    std::string payload(20000, '\0');
    // Steps through 0, 138, 25 and so on, with no value repeated within 251 bytes. Such data
    // compresses poorly at its start, so the compressed stream is long enough to contain the range
    // changed below.
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<char>((i * 7919) % 251);
    }
    writer.Add("data.bin", payload);
    std::vector<uint8_t> bytes = writer.Build().value();
    // The local header is 30 bytes plus the name; flip bytes inside the compressed data.
    for (size_t i = 30 + 8 + 100; i < 30 + 8 + 140; ++i) {
        // The 8 in the offsets is the length of "data.bin", so bytes 100 to 139 of the compressed
        // data change. XOR with a non-zero value alters every one of them.
        bytes[i] ^= 0x5a;
    }
    auto opened = AssetBundleArchive::OpenBytes(bytes, "data.unity3d");
    // Headers and directory are untouched, so the archive opens; the damage comes out only in
    // Read.
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto read = opened.value().Read("data.bin");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("damaged"), std::string::npos) << read.error();
}

// Overwrites the uncompressed size of the first entry in its local and central headers.
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> bytes, uint32_t size) {
    // Writes the four bytes lowest first, as zip stores its numbers.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(size >> (8 * i));
        }
    };
    put(22);  // local header
    // The central header has no fixed place, since it follows the compressed data, so it is found
    // by its PK\1\2 mark. Both copies must carry the same claim, or the test would be about
    // headers that disagree.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) {
            put(i + 24);  // central directory header
            break;
        }
    }
    return bytes;
}

// This is the highest memory use so far, in kilobytes on Linux, and it never goes down. A
// difference between two calls therefore shows only growth beyond the earlier peak.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A size in the headers is only a claim: nothing is allocated at a size the data does not
// back, and an entry above the limit is refused outright.
TEST(AssetBundleTest, EntrySizesThatTheHeadersMisstateAreReadErrors) {
    AssetBundleWriter writer;
    writer.Add("data.bin", std::string(3000, 'q'));
    const std::vector<uint8_t> good = writer.Build().value();
    struct Case {
        uint32_t claimed;
        const char* error;
    };
    // The entry really holds 3000 bytes. The first two claims are refused for their size alone;
    // 4000 runs out of data, and 2999 leaves a byte too many.
    const Case cases[] = {
        {0xfffffff0u, "more than the limit"},  // about 4 GB
        {300u * 1024 * 1024, "more than the limit"},
        {4000, "ends early"},
        {2999, "longer than its recorded size"},
    };
    for (const Case& c : cases) {
        long before = PeakRssKb();
        auto opened =
            AssetBundleArchive::OpenBytes(WithClaimedSize(good, c.claimed), "big.unity3d");
        ASSERT_TRUE(opened.ok()) << opened.error();
        auto read = opened.value().Read("data.bin");
        ASSERT_FALSE(read.ok()) << c.claimed;
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
        // 64 * 1024 KB is 64 MB, far below the two large claims, so a buffer filled at the claimed
        // size would be noticed.
        EXPECT_LT(PeakRssKb() - before, 64 * 1024) << "claimed " << c.claimed;
    }
}

// A one-entry archive as other zip tools write it, with the entry's bytes as they are.
struct RawEntry {
    std::string data = "stored bytes";
    // 0 means stored without compression; the tests use another number to get a method the reader
    // does not support.
    uint16_t method = 0;
    // Bit 0 marks an encrypted entry in the zip format.
    uint16_t flags = 0;
    // Added to the correct checksum: 0 keeps it right, anything else makes it wrong while the data
    // stays as it is.
    int crcDelta = 0;
    // Goes into the local header only; the central directory always says a.txt, so another value
    // makes the two disagree.
    std::string localName = "a.txt";
};

// Lays out the three parts of a zip in order: local header with data, central directory, end
// record. Each later part needs offsets or sizes of the earlier ones, so they are taken from the
// length of the output as it grows.
std::vector<uint8_t> RawZip(const RawEntry& e) {
    const std::string name = "a.txt";
    std::vector<uint8_t> out;
    // Low byte first, so the mark 0x04034b50 comes out as the bytes P, K, 3, 4.
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    auto text = [&](const std::string& t) { out.insert(out.end(), t.begin(), t.end()); };
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())) +
        e.crcDelta);
    const auto size = static_cast<uint32_t>(e.data.size());
    u32(0x04034b50);
    // The comma operator evaluates from left to right, so the fields land in the order written.
    // The size appears twice, as compressed and uncompressed size, because the data is never
    // compressed here.
    u16(20), u16(e.flags), u16(e.method), u16(0), u16(0x21), u32(crc), u32(size), u32(size);
    u16(static_cast<uint32_t>(e.localName.size())), u16(0);
    text(e.localName);
    text(e.data);
    // With the default entry this is 30 + 5 + 12 = 47: fixed header, name and data.
    const auto directory = static_cast<uint32_t>(out.size());
    u32(0x02014b50);
    u16(20), u16(20), u16(e.flags), u16(e.method), u16(0), u16(0x21), u32(crc), u32(size);
    u32(size), u16(static_cast<uint32_t>(name.size())), u16(0), u16(0), u16(0), u16(0), u32(0);
    // The offset of the local header, 0 because the output starts with it.
    u32(0);
    text(name);
    // Must be taken after the name is written: 46 fixed bytes and 5 of name give 51.
    const auto directorySize = static_cast<uint32_t>(out.size()) - directory;
    u32(0x06054b50);
    u16(0), u16(0), u16(1), u16(1), u32(directorySize), u32(directory), u16(0);
    return out;
}

TEST(AssetBundleTest, StoredEntriesReadAndWhatCannotBeReadIsNamed) {
    auto stored = AssetBundleArchive::OpenBytes(RawZip({}), "raw.unity3d");
    ASSERT_TRUE(stored.ok()) << stored.error();
    auto read = stored.value().Read("a.txt");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(std::string(read.value().begin(), read.value().end()), "stored bytes");

    struct Case {
        RawEntry entry;
        const char* error;
    };
    const Case cases[] = {
        {{.crcDelta = 1}, "CRC error"},
        {{.method = 12}, "compression method 12 is not supported"},
        {{.flags = 1}, "encrypted entries are not supported"},
    };
    for (const Case& c : cases) {
        auto opened = AssetBundleArchive::OpenBytes(RawZip(c.entry), "raw.unity3d");
        // All three faults let the archive open, so one bad entry does not block the others; Read
        // reports it, with the archive's name.
        ASSERT_TRUE(opened.ok()) << opened.error();
        auto bad = opened.value().Read("a.txt");
        ASSERT_FALSE(bad.ok()) << c.error;
        EXPECT_NE(bad.error().find(c.error), std::string::npos) << bad.error();
        EXPECT_NE(bad.error().find("raw.unity3d"), std::string::npos) << bad.error();
    }
    // A local header that names another entry than the central directory is damage.
    auto mismatched = AssetBundleArchive::OpenBytes(RawZip({.localName = "b.txt"}), "raw.unity3d");
    // Unlike the faults above, this one is already refused on opening.
    ASSERT_FALSE(mismatched.ok());
    EXPECT_NE(mismatched.error().find("does not match"), std::string::npos) << mismatched.error();
}

}  // namespace
}  // namespace engine
