/*
 * Checks PNG encoding in memory and PNG writing to disk on synthetic pictures. Encoded bytes are
 * read back two ways: the engine's decoder must return the same pixels, and zlib must accept the
 * chunks and the compressed stream. The file tests then use EncodePng's output as the expected
 * content, which works because equal pictures encode to equal bytes. Files are looked at after
 * Wait, since Write may return before they exist.
 */
#include "platform/desktop/PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/bundle/Texture.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

// The generator's seed is fixed, so equal arguments give equal pixels. A kind other than "noise"
// or "flat" gets the gradients.
Picture Make(int w, int h, const char* kind) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            if (std::string(kind) == "noise") {
                for (int c = 0; c < 4; ++c) {
                    px[c] = static_cast<uint8_t>(random());
                }
            } else if (std::string(kind) == "flat") {
                px[0] = 30, px[1] = 60, px[2] = 90, px[3] = 255;
            } else {  // gradients and a band whose rows differ from the row above
                // The casts wrap at 256: x = 37 gives 259, stored as 3. Every fifth row runs its
                // blue downwards, so it differs from its neighbours.
                px[0] = static_cast<uint8_t>(x * 7), px[1] = static_cast<uint8_t>(y * 3);
                px[2] = static_cast<uint8_t>(y % 5 == 0 ? 255 - x : x), px[3] = 200;
            }
        }
    }
    return p;
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image data of `png` inflated by zlib, which checks the stream's Adler-32; empty when
// a chunk's CRC is wrong or the stream is not exactly `size` bytes.
std::vector<uint8_t> InflatedData(const std::vector<uint8_t>& png, size_t size) {
    std::vector<uint8_t> stream;
    // Chunks start after the 8-byte signature. Each takes 12 bytes besides its data: length, type
    // and CRC, 4 each.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
                                (uint32_t{png[at + 2]} << 8) | png[at + 3];
        if (at + 12 + length > png.size()) {
            return {};
        }
        const uint8_t* type = png.data() + at + 4;
        const uint8_t* end = type + 4 + length;
        const uint32_t crc =
            (uint32_t{end[0]} << 24) | (uint32_t{end[1]} << 16) | (uint32_t{end[2]} << 8) | end[3];
        // The CRC covers the type and the data but not the length field, hence length + 4.
        if (crc32(0, type, length + 4) != crc) {
            return {};
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // The IDAT chunks together hold one zlib stream, so they are joined before inflating.
            stream.insert(stream.end(), type + 4, end);
        }
        at += 12 + length;
    }
    // The spare byte exposes a stream that is too long: it either fills size + 1 bytes or makes
    // uncompress fail, where an exact buffer could not report a larger count.
    std::vector<uint8_t> data(size + 1);
    uLongf got = data.size();
    if (uncompress(data.data(), &got, stream.data(), static_cast<uLong>(stream.size())) != Z_OK ||
        got != size) {
        return {};
    }
    data.resize(got);
    return data;
}

TEST(PngWriterTest, EncodesTheSamePixelsToTheSameBytesEveryTime) {
    const struct {
        int w, h;
        const char* kind;
    } cases[] = {{1, 1, "flat"},
                 {3, 1, "noise"},
                 {1, 5, "noise"},
                 {33, 17, "mixed"},
                 {256, 300, "noise"},
                 {1080, 64, "flat"},
                 {541, 97, "mixed"},
                 // several bands, with runs longer than one match and across rows
                 {1080, 300, "flat"},
                 {1080, 300, "mixed"},
                 {700, 200, "noise"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.kind);
        const Picture picture = Make(c.w, c.h, c.kind);
        const std::vector<uint8_t> png = EncodePng(picture);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(EncodePng(picture), png);
        auto decoded = engine::DecodePng(png, "shot");
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.value()->width, c.w);
        EXPECT_EQ(decoded.value()->height, c.h);
        EXPECT_TRUE(decoded.value()->rgba == picture.rgba);
        // Each row is stored as one filter byte and w * 4 pixel bytes: 33 x 17 gives 133 * 17 =
        // 2261.
        EXPECT_FALSE(InflatedData(png, (static_cast<size_t>(c.w) * 4 + 1) * c.h).empty())
            << "zlib takes the stream whole, its checksum and the chunks' CRCs";
    }
    EXPECT_TRUE(EncodePng(Picture{}).empty());
    EXPECT_TRUE(EncodePng(Picture{4, 4, std::vector<uint8_t>(10)}).empty()) << "too few bytes";
}

TEST(PngWriterTest, WritesOffThreadAndWaitReportsEveryFailure) {
    testsupport::TempDir dir;
    const Picture picture = Make(64, 48, "mixed");
    {
        // Each block has its own writer, because a failure sticks to the writer that met it.
        PngWriter writer;
        writer.Write(picture, {dir.File("a.png"), dir.File("b.png")}, "shot: ");
        writer.Write(picture, {dir.File("c.png")}, "shot: ");
        EXPECT_TRUE(writer.Wait());
        EXPECT_EQ(ReadAll(dir.File("a.png")), EncodePng(picture));
        EXPECT_EQ(ReadAll(dir.File("b.png")), ReadAll(dir.File("a.png")));
        EXPECT_EQ(ReadAll(dir.File("c.png")), ReadAll(dir.File("a.png")));
    }
    {
        // One bad path among good ones: the others are written, the failure is kept.
        PngWriter writer;
        writer.Write(picture, {dir.File("missing/x.png"), dir.File("d.png")}, "shot: ");
        EXPECT_FALSE(writer.Wait());
        EXPECT_TRUE(std::filesystem::exists(dir.File("d.png")));
        EXPECT_FALSE(writer.Wait()) << "a failure stays reported";
    }
    {
        // A full disk: nothing left behind under either name.
        PngWriter writer;
        {
            // Signature and header chunk take 8 + 25 = 33 bytes, so 40 cuts the file inside the
            // chunk after them. Wait is called while the limit is still in scope.
            testsupport::FileSizeLimit full(40);
            writer.Write(picture, {dir.File("cut.png")}, "shot: ");
            EXPECT_FALSE(writer.Wait());
        }
        EXPECT_FALSE(std::filesystem::exists(dir.File("cut.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("cut.png.partial")));
    }
}

}  // namespace
}  // namespace desktop
