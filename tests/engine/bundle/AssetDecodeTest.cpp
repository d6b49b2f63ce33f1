// Textures, clips and materials decoded from their file bytes, and the damaged forms
// that must end in an error naming the asset.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/bundle/Material.h"
#include "engine/bundle/Texture.h"
#include "engine/log/Log.h"
#include "support/MediaFiles.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

using testing_media::Bytes;

// Encodes to memory instead of a file. The writer may hand over its output in pieces, so the
// callback appends to the buffer passed as context. Rows are tightly packed, hence a stride of w *
// channels.
Bytes Png(int w, int h, int channels, const std::vector<uint8_t>& pixels) {
    Bytes out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* b = static_cast<Bytes*>(context);
            b->insert(b->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

TEST(AssetDecodeTest, PngBecomesRgbaTopRowFirst) {
    // 2 x 2 RGB: red, green / blue, white.
    Bytes png = Png(2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    auto texture = DecodePng(png, "tile.png");
    ASSERT_TRUE(texture.ok()) << texture.error();
    EXPECT_EQ(texture.value()->name, "tile.png");
    EXPECT_EQ(texture.value()->width, 2);
    EXPECT_EQ(texture.value()->height, 2);
    // The RGB input has no alpha, so each pixel gets 255 as its fourth byte. The order stays red,
    // green, blue, white, with the top row first.
    EXPECT_EQ(texture.value()->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0,
                                                           255, 255, 255, 255, 255, 255}));
    auto sprite = Sprite::Whole(texture.value());
    EXPECT_EQ(sprite->name, "tile.png");
    EXPECT_EQ(sprite->uvMax(), (Vector2{1, 1}));
}

// A 1 x 1 image whose data is a zlib stream of the reserved block type: the decoder
// stops without giving a reason (kept in the fuzz seeds as reserved_block_type).
Bytes ReservedBlockPng() {
    // A valid image lends its header and end chunk, so that only the image data is at fault.
    Bytes good = Png(1, 1, 4, {1, 2, 3, 4});
    const uint8_t idat[] = {0,    0,    0,    7,    'I',  'D',  'A',  'T',  0x78, 0x9c,
                            0x07, 0x00, 0x00, 0x00, 0x00, 0x4e, 0x55, 0x4f, 0x40};
    // 33 bytes are the 8 of the signature and 25 of the header chunk: length 4, type 4, data 13,
    // checksum 4.
    Bytes png(good.begin(), good.begin() + 33);  // signature and header
    png.insert(png.end(), std::begin(idat), std::end(idat));
    // The end chunk has no data, so it is just length, type and checksum: 12 bytes.
    png.insert(png.end(), good.end() - 12, good.end());  // the end chunk
    return png;
}

// The decoder keeps its last failure reason per thread: a case decoded on a fresh thread
// cannot borrow an earlier case's reason.
Outcome<TexturePtr> DecodeOnFreshThread(const Bytes& bytes, std::string_view name) {
    // The optional lets the result be built inside the thread, with no need for an empty outcome
    // beforehand. The thread refers to locals of this function, so it must be joined before the
    // result is read or the function returns.
    std::optional<Outcome<TexturePtr>> result;
    std::thread([&] { result.emplace(DecodePng(bytes, name)); }).join();
    return std::move(*result);
}

TEST(AssetDecodeTest, DamagedImagesAreErrorsNamingTheAsset) {
    Bytes good = Png(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 7));
    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes huge = good;
    // Offset 16 is the top byte of the width: 8 bytes of signature, then 4 of length and 4 of
    // type. PNG stores the high byte first.
    huge[16] = 0x7f;  // width 0x7f000008: the header asks for far too much
    Bytes lyingChunk = good;
    lyingChunk[33] = 0x7f;  // the chunk after the header claims 2 GB
    Bytes emptyData = good;
    const uint8_t emptyIdat[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    // Inserted right after the header, ahead of the real image data, which stays complete; the
    // empty chunk alone must be enough for a refusal.
    emptyData.insert(emptyData.begin() + 33, std::begin(emptyIdat), std::end(emptyIdat));
    Bytes flipped = good;
    flipped[good.size() / 2] ^= 0xff;  // bad data in the middle (CRC of the chunk)
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    // The JSON text is padded to 9 bytes, longer than the 8-byte PNG signature, so it is refused
    // for its content and not for being short. Where the wording comes from the decoder, as for
    // corrupt data, only its beginning is compared.
    const Case cases[] = {
        {"empty", {}, "not a PNG image"},
        {"a JSON text", {'{', '}', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "not a PNG image"},
        {"cut in half", cut, "damaged PNG image (the file ends inside a chunk)"},
        {"huge header", huge, "pixels is over the limit"},
        {"a chunk longer than the file", lyingChunk, "a chunk is longer than the file"},
        {"an empty image data chunk", emptyData, "an empty image data chunk"},
        {"corrupt data", flipped, "damaged PNG image ("},
        {"a reserved block type", ReservedBlockPng(), "damaged PNG image (unreadable image data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = DecodeOnFreshThread(c.bytes, "panel.png");
        ASSERT_FALSE(texture.ok());
        // rfind with position 0 tests only the start of the text, so the message has to begin with
        // the asset's name.
        EXPECT_EQ(texture.error().rfind("panel.png: ", 0), 0u) << texture.error();
        EXPECT_NE(texture.error().find(c.error), std::string::npos) << texture.error();
        // An empty pair of brackets would mean that the decoder gave no reason and nothing was put
        // in its place.
        EXPECT_EQ(texture.error().find("()"), std::string::npos) << texture.error();
    }
}

TEST(AssetDecodeTest, AFailureGivesItsOwnReasonNotTheLastOne) {
    Bytes flipped = Png(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 7));
    flipped[flipped.size() / 2] ^= 0xff;
    std::string first, second;
    // Both decodes share one thread on purpose and in this order: the second fails without a
    // reason of its own and would show the first one's if it were left over.
    std::thread([&] {
        first = DecodePng(flipped, "a.png").error();
        second = DecodePng(ReservedBlockPng(), "b.png").error();
    }).join();
    EXPECT_EQ(first.rfind("a.png: damaged PNG image (", 0), 0u) << first;
    // The first failure has a reason from the decoder, so the general wording for a missing reason
    // must not appear.
    EXPECT_EQ(first.find("unreadable image data"), std::string::npos) << first;
    EXPECT_EQ(second, "b.png: damaged PNG image (unreadable image data)");
}

// A texture read for later: its size from the header at once, its pixels decoded at the
// first use. Image data damaged past the header is found only then: logged, and no pixels.
TEST(AssetDecodeTest, ReadPngDecodesAtFirstUseAndADamageFoundThenLeavesNoPixels) {
    Bytes good = Png(2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    auto eager = DecodePng(good, "tile.png");
    auto lazy = ReadPng(good, "tile.png");
    ASSERT_TRUE(lazy.ok()) << lazy.error();
    const Texture& t = *lazy.value();
    EXPECT_EQ(t.width, 2);
    EXPECT_EQ(t.height, 2);
    // Read the field before calling Pixels(), which fills it even through a const reference.
    EXPECT_TRUE(t.rgba.empty());
    EXPECT_EQ(t.Pixels(), eager.value()->rgba);
    // The same address: Pixels() hands out the texture's own buffer, not a copy.
    EXPECT_EQ(&t.Pixels(), &t.rgba);

    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // The chunk layout is checked at once, so a file cut short is refused here and never gets as
    // far as the delayed decode.
    auto refused = ReadPng(cut, "cut.png");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "cut.png: damaged PNG image (the file ends inside a chunk)");

    Bytes flipped = Png(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 7));
    flipped[flipped.size() / 2] ^= 0xff;
    for (const Bytes& damaged : {flipped, ReservedBlockPng()}) {
        auto read = ReadPng(damaged, "panel.png");
        ASSERT_TRUE(read.ok()) << read.error();
        // A new capture in each pass, so the count below covers this image alone.
        CapturedLog log;
        EXPECT_TRUE(read.value()->Pixels().empty());
        // The second call must remember the failure: no new decode attempt may log again, or a
        // damaged texture drawn every frame would flood the log.
        EXPECT_TRUE(read.value()->Pixels().empty());
        EXPECT_EQ(log.Count("cannot draw panel.png: damaged PNG image ("), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot draw panel.png"));
    }
}

TEST(AssetDecodeTest, WavSampleFormatsBecome16Bit) {
    struct Case {
        const char* name;
        int bits;
        uint16_t format;
        Bytes data;
        std::vector<int16_t> expected;
    };
    // Both values are exact in binary floating point, so the expected samples depend only on the
    // scaling and rounding.
    float half = 0.5f, minusOne = -1.0f;
    Bytes floats(8);
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &minusOne, 4);
    // 8-bit samples are centred on 128: 255 gives 127 * 256 = 32512 and 0 gives -32768. The 24-bit
    // sample loses its lowest byte, 0x99. Floats are scaled by 32767, so 0.5 gives 16383.5,
    // rounded to 16384, and -1 gives -32767.
    const Case cases[] = {
        {"8-bit unsigned", 8, 1, {128, 255, 0}, {0, 127 << 8, -32768}},
        {"16-bit", 16, 1, {0x34, 0x12, 0xff, 0xff}, {0x1234, -1}},
        {"24-bit keeps the top 16 bits", 24, 1, {0x99, 0x34, 0x12}, {0x1234}},
        {"32-bit float", 32, 3, floats, {16384, -32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = DecodeAudio(testing_media::Wav(1, 22050, c.bits, c.data, c.format), "hit.wav");
        ASSERT_TRUE(clip.ok()) << clip.error();
        EXPECT_EQ(clip.value()->channels, 1);
        EXPECT_EQ(clip.value()->frequency, 22050);
        EXPECT_EQ(clip.value()->samples, c.expected);
    }
    // A stereo frame of 16-bit samples takes 4 bytes, so this is 8000 frames at 8000 per second,
    // exactly one second.
    auto stereo = DecodeWav(testing_media::Wav(2, 8000, 16, Bytes(8000 * 4, 0)), "one.wav");
    ASSERT_TRUE(stereo.ok());
    EXPECT_DOUBLE_EQ(stereo.value()->length(), 1.0);
}

// A WAV clip read for later: its format and length from the header at once (what the
// null back end and the scripts ask), its samples converted at the first use; a bad header
// is still an error at once. Ogg Vorbis is decoded at once.
TEST(AssetDecodeTest, ReadAudioConvertsAWavAtFirstUse) {
    // Six 8-bit samples in two channels make three frames.
    Bytes wav = testing_media::Wav(2, 8000, 8, Bytes{128, 255, 0, 128, 255, 0});
    auto eager = DecodeWav(wav, "hit.wav");
    auto lazy = ReadAudio(wav, "hit.wav");
    ASSERT_TRUE(lazy.ok()) << lazy.error();
    const AudioClip& clip = *lazy.value();
    EXPECT_EQ(clip.channels, 2);
    EXPECT_EQ(clip.frequency, 8000);
    EXPECT_TRUE(clip.samples.empty());
    // Counted without any converted samples; the same count after Samples() shows that both ways
    // of working it out agree.
    EXPECT_EQ(clip.frames(), 3);
    EXPECT_DOUBLE_EQ(clip.length(), eager.value()->length());
    EXPECT_EQ(clip.Samples(), eager.value()->samples);
    EXPECT_EQ(clip.frames(), 3);

    // The format chunk starts at byte 12 and its fields run to byte 36, so a cut at 30 leaves them
    // incomplete.
    Bytes cutFormat(wav.begin(), wav.begin() + 30);
    auto refused = ReadAudio(cutFormat, "cut.wav");
    ASSERT_FALSE(refused.ok());
    // The delayed path must give the same message as the direct one, so callers see no difference
    // between them.
    EXPECT_EQ(refused.error(), DecodeWav(cutFormat, "cut.wav").error());

    auto ogg = ReadAudio(testing_media::Ogg(1, 8000, 0.25), "music.ogg");
    ASSERT_TRUE(ogg.ok()) << ogg.error();
    EXPECT_FALSE(ogg.value()->samples.empty());
}

TEST(AssetDecodeTest, DamagedWavFilesAreErrors) {
    Bytes good = testing_media::Wav(1, 8000, 16, Bytes(100, 1));
    Bytes lyingData = good;
    // Byte 40 is the lowest byte of the data size, after 12 bytes of RIFF header, 24 of format
    // chunk and 4 of chunk name. The claim goes from 100 to 255.
    lyingData[40] = 0xff;  // the data chunk claims more than the file holds: the rest is taken
    Bytes noFormat = good;
    // Renames the format chunk, so a reader that passes over chunks it does not know reaches the
    // sound without a format.
    std::memcpy(noFormat.data() + 12, "junk", 4);
    Bytes cutFormat(good.begin(), good.begin() + 30);
    Bytes badChannels = testing_media::Wav(0, 8000, 16, Bytes(4, 0));
    Bytes adpcm = testing_media::Wav(1, 8000, 4, Bytes(4, 0), 2);
    // A second format chunk replaces the first: 8-bit samples after a float format.
    Bytes twoFormats = testing_media::Wav(1, 8000, 32, {}, 3);
    twoFormats.erase(twoFormats.end() - 8, twoFormats.end());  // drop the empty data chunk
    Bytes second = testing_media::Wav(1, 8000, 8, Bytes{128, 255, 0});
    // Leaves out the second file's 12-byte RIFF header, so its format and data chunks simply
    // follow the first format chunk.
    twoFormats.insert(twoFormats.end(), second.begin() + 12, second.end());
    auto reformatted = DecodeWav(twoFormats, "b.wav");
    ASSERT_TRUE(reformatted.ok()) << reformatted.error();
    EXPECT_EQ(reformatted.value()->samples, (std::vector<int16_t>{0, 127 << 8, -32768}));

    auto lying = DecodeWav(lyingData, "a.wav");
    ASSERT_TRUE(lying.ok()) << lying.error();
    // The 100 bytes that are there give 50 samples of 16 bits; the false size neither fails the
    // file nor adds samples.
    EXPECT_EQ(lying.value()->samples.size(), 50u);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"not RIFF", {'O', 'g', 'g', 'S'}, "not a WAV file"},
        {"no format chunk", noFormat, "without a format chunk"},
        {"cut in the format chunk", cutFormat, "damaged WAV format chunk"},
        {"no channels", badChannels, "0 channels"},
        {"compressed", adpcm, "unsupported WAV encoding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = DecodeWav(c.bytes, "a.wav");
        ASSERT_FALSE(clip.ok());
        EXPECT_NE(clip.error().find(c.error), std::string::npos) << clip.error();
        EXPECT_EQ(clip.error().rfind("a.wav: ", 0), 0u);
    }
}

TEST(AssetDecodeTest, OggVorbisDecodesAndDamageIsAnError) {
    struct Good {
        int channels, rate;
        double seconds;
    };
    for (const Good& g : {Good{2, 44100, 0.5}, Good{1, 22050, 0.25}}) {
        SCOPED_TRACE(g.channels);
        auto clip = DecodeAudio(testing_media::Ogg(g.channels, g.rate, g.seconds), "bgm.ogg");
        ASSERT_TRUE(clip.ok()) << clip.error();
        EXPECT_EQ(clip.value()->channels, g.channels);
        EXPECT_EQ(clip.value()->frequency, g.rate);
        // The length is compared with a tolerance of 0.01 s, not exactly as for WAV.
        EXPECT_NEAR(clip.value()->length(), g.seconds, 0.01);
    }

    // Pages: the identification header, the comment and setup headers, then the sound.
    Bytes ogg = testing_media::Ogg(2, 44100, 0.5);
    // Every Ogg page begins with the mark OggS, so scanning for it finds where each page starts
    // and lets the damage be aimed at one of them.
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i) {
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0) {
            pages.push_back(i);
        }
    }
    // The cases below use pages[1] and pages[2], so a shorter list has to stop the test here.
    ASSERT_GE(pages.size(), 3u);
    // Works on a copy and alters every seventh byte. x * 31 + 5 never gives x back modulo 256,
    // because 30 * x is even and 5 is odd, so every byte touched really changes.
    auto noiseFrom = [&](size_t from) {
        Bytes noise = ogg;
        for (size_t i = from; i < noise.size(); i += 7) {
            noise[i] = static_cast<uint8_t>(noise[i] * 31 + 5);
        }
        return noise;
    };
    struct Bad {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const char* notVorbis = "not an Ogg Vorbis file, or a damaged one";
    const Bad cases[] = {
        {"a page mark only", {'O', 'g', 'g', 'S'}, notVorbis},
        {"cut in the first page", Bytes(ogg.begin(), ogg.begin() + 40), notVorbis},
        {"noise in the setup header", noiseFrom(pages[1] + 100), notVorbis},
        // A page failing its checksum is dropped: here that is all the sound there is.
        {"noise in the sound", noiseFrom(pages[2] + 100), "Ogg Vorbis file without sound"},
        {"cut in the last page", Bytes(ogg.begin(), ogg.end() - 10),
         "Ogg Vorbis file without sound"},
        {"an MP3 file", {'I', 'D', '3', 0}, "not a WAV or Ogg Vorbis file"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        auto broken = DecodeAudio(c.bytes, "bgm.ogg");
        ASSERT_FALSE(broken.ok());
        // The whole message is compared, so the decoder may not add details of its own to these
        // errors.
        EXPECT_EQ(broken.error(), std::string("bgm.ogg: ") + c.error);
    }
}

TEST(AssetDecodeTest, MaterialsReadTheirJsonAndRefuseUnknownKeys) {
    // strlen leaves out the closing zero byte, which would otherwise be part of the JSON text.
    auto text = [](const char* s) { return Bytes(s, s + std::strlen(s)); };
    auto m = ParseMaterial(
        text(R"({"color": [1, 0.5, 0], "texture": "atlas", "renderQueue": 3100})"), "hero.mat");
    ASSERT_TRUE(m.ok()) << m.error();
    // A colour of three numbers gets an alpha of 1.
    EXPECT_EQ(m.value()->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m.value()->texture, "atlas");
    EXPECT_EQ(m.value()->renderQueue, 3100);
    // An empty object is a valid material; keys that are left out keep their defaults, here a
    // queue of 3000.
    EXPECT_EQ(ParseMaterial(text("{}"), "m").value()->renderQueue, 3000);
    // In order: not an object, a misspelt key, a colour with too few numbers, a negative queue,
    // and text that does not parse. An unknown key is an error and is not skipped, so a typing
    // mistake cannot pass as a default.
    for (const char* bad : {"[1]", "{\"colour\": [1,1,1]}", "{\"color\": [1]}",
                            "{\"renderQueue\": -1}", "not json"}) {
        SCOPED_TRACE(bad);
        auto r = ParseMaterial(text(bad), "m.mat");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error().rfind("m.mat: ", 0), 0u);
    }
}

}  // namespace
}  // namespace engine
