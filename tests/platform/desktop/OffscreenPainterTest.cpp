// The offscreen renderer that screenshots and headless tests use: shapes, blending,
// letterboxing, texts and the text cache, read back pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SdlLibraries.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

// Draws quads, textures and texts into an offscreen target and checks the result by reading back
// pixels or the PNG written from it. Each test builds its own Offscreen on the fixture's shared
// font library, draws between the painter's Begin and End, and looks at pixels only after End.
// Begin clears to a pure blue, so a count of pixels that are not that blue tells how much was
// drawn in a box. Sample points sit a pixel or more away from edges, which keeps the checks off
// the boundary itself.
class OffscreenPainterTest : public ::testing::Test {
protected:
    // Counts the pixels in a box (design pixels) that differ from the background.
    int Inked(Offscreen& o, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                SDL_Color p = o.Pixel(x, y);
                // The match is exact and ignores alpha, so even a faint antialiased edge counts as
                // ink. The box is half open: x1 and y1 are not read.
                if (p.r != kBackground.r || p.g != kBackground.g || p.b != kBackground.b) {
                    ++n;
                }
            }
        }
        return n;
    }
    // The 8-bit form of the float colour below. Change both together, or Inked counts untouched
    // pixels as drawn.
    static constexpr SDL_Color kBackground{0, 0, 255, 255};
    const engine::Color background{0, 0, 1, 1};
    // Declared before fonts, so it is constructed first and destroyed last; the tests' local
    // Offscreen objects are gone before either.
    SdlLibraries sdl{false};
    FontLibrary fonts;
};

TEST_F(OffscreenPainterTest, ShapesLandWhereTheDesignSaysAndBlendByAlpha) {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    Offscreen o(fonts);
    ASSERT_TRUE(o.ok());
    Painter& p = o.painter();
    p.Begin(background);
    p.FillQuad(Quad::FromRect(100, 200, 50, 40), {1, 0, 0, 1});
    // Half-transparent red over blue gives 255 * 0.5 = 127.5 in both channels, hence the tolerance
    // of 2 around 128 below.
    p.FillQuad(Quad::FromRect(500, 500, 10, 10), {1, 0, 0, 0.5f});
    p.FillQuad(Quad::FromRect(700, 700, 10, 10), {1, 1, 1, 0});
    p.End();
    EXPECT_EQ(o.Pixel(101, 201).r, 255);
    EXPECT_EQ(o.Pixel(148, 238).r, 255);
    EXPECT_EQ(o.Pixel(151, 200).r, 0);  // just outside
    EXPECT_EQ(o.Pixel(100, 241).r, 0);
    SDL_Color half = o.Pixel(505, 505);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.b, 128, 2);
    EXPECT_EQ(Inked(o, 690, 690, 720, 720), 0);  // fully transparent draws nothing
    EXPECT_EQ(o.Pixel(0, 0).a, 255);             // screenshots are opaque
}

TEST_F(OffscreenPainterTest, MirroredAndTurnedTexturesKeepTheirPicture) {
    Offscreen o(fonts);
    ASSERT_TRUE(o.ok());
    Painter& p = o.painter();
    // Left half red, right half green, 4 x 4 texels.
    SDL_Texture* texture =
        SDL_CreateTexture(p.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4);
    uint8_t pixels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        // i % 4 is the column: texel 5 is in column 1 and red, texel 6 in column 2 and green.
        bool left = i % 4 < 2;
        const uint8_t texel[4] = {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0, 255};
        std::copy(texel, texel + 4, pixels + i * 4);
    }
    // The pitch is 16 bytes: 4 texels a row at 4 bytes each.
    SDL_UpdateTexture(texture, nullptr, pixels, 16);
    p.Begin(background);
    p.DrawQuad(texture, Quad::FromRect(100, 100, 200, 100), {}, {1, 1, 1, 1});
    // The texture's horizontal coordinate runs from 1 down to 0 here, so x = 150, a quarter of the
    // way across, samples at 0.75, in the green half.
    p.DrawQuad(texture, Quad::FromRect(100, 300, 200, 100), {1, 0, 0, 1}, {1, 1, 1, 1});
    // Turned by 90 degrees: the texture's left edge at the top.
    Quad turned{{{600, 100}, {600, 300}, {500, 300}, {500, 100}}};
    p.DrawQuad(texture, turned, {}, {1, 1, 1, 1});
    p.End();
    EXPECT_EQ(o.Pixel(150, 150).r, 255);
    EXPECT_EQ(o.Pixel(250, 150).g, 255);
    EXPECT_EQ(o.Pixel(150, 350).g, 255) << "mirrored: green on the left";
    EXPECT_EQ(o.Pixel(250, 350).r, 255);
    EXPECT_EQ(o.Pixel(550, 150).r, 255) << "turned: red at the top";
    EXPECT_EQ(o.Pixel(550, 250).g, 255);
    // The texture belongs to the painter's renderer, so it is freed while the Offscreen is still
    // in scope.
    SDL_DestroyTexture(texture);
}

TEST_F(OffscreenPainterTest, ASmallerOutputIsLetterboxedWithBlackBars) {
    Offscreen o(fonts, 540, 1160);  // the design is 960 high in it: 100 above and below
    ASSERT_TRUE(o.ok());
    Painter& p = o.painter();
    p.Begin(background);
    p.FillQuad(Quad::FromRect(0, 0, 1080, 1920), {0, 1, 0, 1});
    p.End();
    // The tighter axis decides: 540 / 1080 = 0.5 against 1160 / 1920 = 0.604. The design then
    // fills output rows 100 to 1059, and Pixel takes output coordinates.
    EXPECT_FLOAT_EQ(p.letterbox().scale, 0.5f);
    SDL_Color bar = o.Pixel(270, 50);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    EXPECT_EQ(o.Pixel(270, 1110).g, 0);
    EXPECT_EQ(o.Pixel(270, 101).g, 255);
    EXPECT_EQ(o.Pixel(270, 1058).g, 255);
    // A picture bigger than the design covers only the design: the bars are painted.
    Offscreen fresh(fonts, 540, 1160);
    fresh.painter().Begin(background);
    // 200 design units beyond each edge are 100 output pixels, so unmasked this quad would run
    // from row 0 to row 1160 and cover both bars exactly.
    fresh.painter().FillQuad(Quad::FromRect(-200, -200, 1480, 2320), {0, 1, 0, 1});
    fresh.painter().End();
    bar = fresh.Pixel(270, 50);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    EXPECT_EQ(bar.a, 255);
    EXPECT_EQ(fresh.Pixel(270, 101).g, 255);
}

TEST_F(OffscreenPainterTest, TextsInkTheirBoxInTheirColourAndAreCached) {
    ASSERT_FALSE(fonts.fontFile().empty()) << "scripts/setup installs fonts-wqy-microhei";
    Offscreen o(fonts);
    ASSERT_TRUE(o.ok());
    Painter& p = o.painter();
    TextStyle style;
    style.fontSize = 64;
    style.color = {1, 1, 0, 1};
    p.Begin(background);
    p.DrawText("解包完成 100%", style, 100, 300, 880, 200);
    p.End();
    int inside = Inked(o, 100, 300, 980, 500);
    EXPECT_GT(inside, 2000) << "the Chinese glyphs are drawn";
    EXPECT_EQ(Inked(o, 0, 0, 1080, 300) + Inked(o, 0, 500, 1080, 1920), 0);
    // Centred: ink on both sides of the middle, none at the box's far edges.
    EXPECT_GT(Inked(o, 300, 300, 540, 500), 0);
    EXPECT_GT(Inked(o, 540, 300, 780, 500), 0);
    EXPECT_EQ(Inked(o, 100, 300, 150, 500), 0);
    bool yellow = false;
    // Glyph edges blend with the blue behind them, so one fully covered pixel on the box's middle
    // row is enough to prove the text colour.
    for (int x = 100; x < 980 && !yellow; ++x) {
        SDL_Color c = o.Pixel(x, 400);
        yellow = c.r == 255 && c.g == 255 && c.b == 0;
    }
    EXPECT_TRUE(yellow);

    // uploads() is a running total, while size() is what the cache holds now; the checks below
    // need both to tell reuse from eviction.
    EXPECT_EQ(p.texts().uploads(), 1);
    for (int frame = 0; frame < 10; ++frame) {
        p.Begin(background);
        p.DrawText("解包完成 100%", style, 100, 300, 880, 200);
        p.End();
    }
    EXPECT_EQ(p.texts().uploads(), 1) << "an unchanged text is not rendered again";
    style.fontSize = 32;
    p.Begin(background);
    p.DrawText("解包完成 100%", style, 100, 300, 880, 200);
    p.End();
    EXPECT_EQ(p.texts().uploads(), 2) << "another size is another texture";
    EXPECT_EQ(p.texts().size(), 2u);
    // Drawing only the 32-size text keeps its entry in use while the 64-size one goes idle. The
    // loop runs kIdleFrames + 31 frames, which leaves slack past the limit.
    for (int frame = 0; frame <= TextCache::kIdleFrames + 30; ++frame) {
        p.Begin(background);
        p.DrawText("解包完成 100%", style, 100, 300, 880, 200);
        p.End();
    }
    EXPECT_EQ(p.texts().size(), 1u) << "a text no longer drawn is freed";
}

TEST_F(OffscreenPainterTest, TextsWrapAtTheBoxWidthAndAlignToItsEdges) {
    Offscreen o(fonts);
    ASSERT_TRUE(o.ok());
    Painter& p = o.painter();
    TextStyle style;
    style.fontSize = 48;
    style.color = {1, 1, 1, 1};
    style.horizontal = TextAlign::Start;
    style.vertical = TextAlign::Start;
    p.Begin(background);
    p.DrawText("one two three four five six seven eight", style, 0, 0, 300, 1000);
    p.End();
    EXPECT_GT(Inked(o, 0, 0, 300, 60), 0);
    // Row 120 is more than two font sizes down, so ink there cannot come from the first line.
    EXPECT_GT(Inked(o, 0, 120, 300, 400), 0) << "wrapped onto further lines";
    EXPECT_EQ(Inked(o, 301, 0, 1080, 1920), 0);
}

TEST_F(OffscreenPainterTest, APngIsWrittenWholeOrNotAtAll) {
    testsupport::TempDir dir;
    Offscreen o(fonts, 64, 32);
    ASSERT_TRUE(o.ok());
    o.painter().Begin(background);
    o.painter().End();
    std::filesystem::create_directories(dir.Path() / "shots");
    ASSERT_TRUE(o.WritePng(dir.File("shots/a.png")));
    std::ifstream in(dir.File("shots/a.png"), std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // A PNG signature has a non-text byte before its letters, so the comparison starts at the
    // second byte. The zeroed buffer makes a failed read compare unequal.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(dir.File("shots/a.png.partial")));
    EXPECT_FALSE(o.WritePng("/proc/no/such/place.png"));
    // Folders are the caller's to make.
    EXPECT_FALSE(o.WritePng(dir.File("missing/a.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    // A disk that fills up half way through: no cut picture, no part left beside it.
    {
        // The braces end the limit's lifetime before the folder is examined.
        testsupport::FileSizeLimit full(40);
        EXPECT_FALSE(o.WritePng(dir.File("shots/cut.png")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("shots/cut.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("shots/cut.png.partial")));
}

}  // namespace
}  // namespace desktop
