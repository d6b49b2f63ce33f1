// The offscreen raster against SDL's own software renderer: the same drawing calls give
// the same picture (turned, mirrored, tinted and half-transparent parts, shapes, texts,
// an opaque picture over part of them), shared edges show no seams, and the number of
// threads does not change a single byte.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SdlLibraries.h"

namespace desktop {
namespace {

// An ellipse whose core is opaque, its rim half transparent, clear outside; a colour
// gradient across it, so a turned or mirrored mapping shows. Drawn near its own size,
// as the game's parts are.
engine::TexturePtr Part() {
    auto t = std::make_shared<engine::Texture>();
    t->name = "part";
    t->width = 160;
    t->height = 256;
    for (int y = 0; y < t->height; ++y) {
        for (int x = 0; x < t->width; ++x) {
            float dx = (x + 0.5f - 80) / 80, dy = (y + 0.5f - 128) / 128;
            float d = dx * dx + dy * dy;
            uint8_t a = d < 0.5f ? 255 : d < 1 ? 128 : 0;
            t->rgba.insert(t->rgba.end(), {uint8_t(x * 3 / 2), uint8_t(255 - y), 90, a});
        }
    }
    return t;
}

// An opaque gradient.
engine::TexturePtr Board() {
    auto t = std::make_shared<engine::Texture>();
    t->name = "board";
    t->width = 300;
    t->height = 200;
    for (int y = 0; y < t->height; ++y) {
        for (int x = 0; x < t->width; ++x) {
            t->rgba.insert(t->rgba.end(), {uint8_t(x % 256), uint8_t(y), uint8_t(200), 255});
        }
    }
    return t;
}

// A quad of `w` x `h` around (cx, cy), turned by `degrees`.
Quad Turned(float cx, float cy, float w, float h, float degrees) {
    float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
    Quad q;
    const float corners[4][2] = {
        {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = {cx + corners[i][0] * c - corners[i][1] * s,
                        cy + corners[i][0] * s + corners[i][1] * c};
    }
    return q;
}

void Circle(Painter& p, float cx, float cy, float r, engine::Color color) {
    static constexpr int kRim = 24;
    static uint16_t fan[kRim * 3];
    for (int i = 0; i < kRim; ++i) {
        fan[i * 3] = 0;
        fan[i * 3 + 1] = static_cast<uint16_t>(1 + i);
        fan[i * 3 + 2] = static_cast<uint16_t>(1 + (i + 1) % kRim);
    }
    p.MeshBegin();
    p.MeshVertex({cx, cy}, {0, 0}, color);
    for (int i = 0; i < kRim; ++i) {
        float a = 6.2831853f * i / kRim;
        p.MeshVertex({cx + r * std::cos(a), cy + r * std::sin(a)}, {0, 0}, color);
    }
    p.MeshDraw(nullptr, fan);
}

struct Textures {
    engine::TexturePtr part = Part();
    engine::TexturePtr board = Board();
};

void DrawScene(Painter& p, const Textures& t) {
    SDL_Texture* part = p.textures().Get(t.part);
    SDL_Texture* board = p.textures().Get(t.board);
    p.Begin({0.1f, 0.2f, 0.3f, 1});
    p.FillQuad(Turned(200, 200, 150, 90, 20), {1, 0, 0, 0.5f});
    p.DrawQuad(part, Turned(400, 300, 160, 256, 30), {}, {1, 1, 1, 1});
    p.DrawQuad(part, Turned(650, 300, 160, 256, -50), {}, {1, 0.5f, 0.25f, 1});
    p.DrawQuad(part, Turned(850, 600, 200, 320, 10), {1, 0, 0, 1}, {1, 1, 1, 0.5f});
    Circle(p, 300, 800, 120, {0.2f, 1, 0.4f, 0.5f});
    // Opaque, over half of the first part and the whole of the red box.
    p.DrawQuad(board, Quad::FromRect(100, 100, 300, 200), {}, {1, 1, 1, 1});
    TextStyle style;
    style.fontSize = 64;
    style.color = {1, 1, 0, 1};
    p.DrawText("等级 12 -100", style, 100, 1000, 880, 200);
    p.End();
}

// A software renderer on a surface without the raster: what the offscreen picture was
// drawn by before.
struct SdlOnly {
    explicit SdlOnly(FontLibrary& fonts) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer) {
            painter = std::make_unique<Painter>(renderer, fonts);
        }
    }
    ~SdlOnly() {
        painter.reset();
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
    }
    SDL_Color Pixel(int x, int y) const {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
};

int MaxChannelDifference(SDL_Color a, SDL_Color b) {
    return std::max(
        {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

class SoftwareRasterTest : public ::testing::Test {
protected:
    SdlLibraries sdl{false};
    FontLibrary fonts;
    Textures textures;
};

TEST_F(SoftwareRasterTest, DrawsWhatSdlsSoftwareRendererDraws) {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    SdlOnly reference(fonts);
    ASSERT_TRUE(reference.painter);
    Offscreen ours(fonts);
    ASSERT_TRUE(ours.ok());
    DrawScene(*reference.painter, textures);
    DrawScene(ours.painter(), textures);

    const SDL_Color background = reference.Pixel(5, 5);
    // SDL puts corners on whole pixels and we do not, so a pixel on an outline or at a
    // texel's border may fall to the other side: each pixel of one picture must have a
    // match (within rounding) among the other's nearest pixels.
    auto unmatched = [](auto& a, auto& b) {
        int n = 0;
        for (int y = 2; y < 1918; ++y) {
            for (int x = 2; x < 1078; ++x) {
                bool found = false;
                for (int dy = -2; dy <= 2 && !found; ++dy) {
                    for (int dx = -2; dx <= 2 && !found; ++dx) {
                        found = MaxChannelDifference(a.Pixel(x, y), b.Pixel(x + dx, y + dy)) <= 3;
                    }
                }
                n += !found;
            }
        }
        return n;
    };
    int drawn = 0;
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 1080; ++x) {
            drawn += MaxChannelDifference(reference.Pixel(x, y), background) > 0;
        }
    }
    ASSERT_GT(drawn, 150000);
    EXPECT_LT(unmatched(ours, reference), 20) << "of " << drawn << " drawn pixels";
    EXPECT_LT(unmatched(reference, ours), 20) << "of " << drawn << " drawn pixels";
}

TEST_F(SoftwareRasterTest, HalfTransparentMeshesShowNoSeams) {
    Offscreen o(fonts);
    ASSERT_TRUE(o.ok());
    Painter& p = o.painter();
    p.Begin({0, 0, 0, 1});
    Circle(p, 540, 500, 200, {1, 1, 1, 0.5f});
    p.FillQuad(Turned(540, 1200, 400, 300, 37), {1, 1, 1, 0.5f});
    p.End();
    // Every pixel inside either shape is covered once: one grey, no lighter spokes or
    // diagonal, no dark gaps.
    const SDL_Color inside = o.Pixel(540, 500);
    EXPECT_NEAR(inside.r, 128, 1);
    int off = 0;
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 1080; ++x) {
            float dc = std::hypot(x + 0.5f - 540, y + 0.5f - 500);
            // Inside the box, a margin from its edges, in its own frame.
            float c = std::cos(-37 * 3.14159265f / 180), s = std::sin(-37 * 3.14159265f / 180);
            float lx = (x + 0.5f - 540) * c - (y + 0.5f - 1200) * s;
            float ly = (x + 0.5f - 540) * s + (y + 0.5f - 1200) * c;
            bool inCircle = dc < 190, inBox = std::fabs(lx) < 198 && std::fabs(ly) < 148;
            if ((inCircle || inBox) && MaxChannelDifference(o.Pixel(x, y), inside) != 0) {
                ++off;
            }
        }
    }
    EXPECT_EQ(off, 0);
}

TEST_F(SoftwareRasterTest, TheNumberOfThreadsDoesNotChangeThePicture) {
    Offscreen one(fonts, 1080, 1920, 1);
    Offscreen five(fonts, 1080, 1920, 5);
    ASSERT_TRUE(one.ok() && five.ok());
    DrawScene(one.painter(), textures);
    DrawScene(five.painter(), textures);
    int differing = 0;
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 1080; ++x) {
            SDL_Color a = one.Pixel(x, y), b = five.Pixel(x, y);
            differing += std::memcmp(&a, &b, sizeof a) != 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(SoftwareRasterCornersTest, CornersOrTextureCoordinatesThatAreNotNumbersDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RasterTexture texture;
    texture.width = texture.height = 2;
    texture.texels.assign(4, 0xFF0000FFu);
    struct Case {
        const char* what;
        RasterVertex a, b, c;
        bool cornersBroken;  // or only the texture coordinates
    };
    const Case cases[] = {
        {"a corner not a number", {nan, 5, 0, 0}, {60, 5, 1, 0}, {30, 60, 0, 1}, true},
        {"a corner at infinity", {5, 5, 0, 0}, {inf, 5, 1, 0}, {30, 60, 0, 1}, true},
        {"a texture coordinate not a number", {5, 5, 0, 0}, {60, 5, nan, 0}, {30, 60, 0, 1}, false},
    };
    for (const Case& k : cases) {
        std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
        SoftwareRaster raster(pixels.data(), 64, 64, 64 * 4, 2);
        raster.Triangle(k.a, k.b, k.c, {}, &texture);
        if (k.cornersBroken) {
            raster.Triangle(k.a, k.b, k.c, {255, 255, 255, 128}, nullptr);
        }
        raster.Flush();
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF000000u), 64 * 64) << k.what;
    }
    // The same triangle with sound corners does draw: the cases above test the guard.
    std::vector<uint32_t> pixels(64 * 64, 0xFF000000u);
    SoftwareRaster raster(pixels.data(), 64, 64, 64 * 4, 2);
    raster.Triangle({5, 5, 0, 0}, {60, 5, 1, 0}, {30, 60, 0, 1}, {}, &texture);
    raster.Flush();
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0xFF0000FFu), 1000);
}

}  // namespace
}  // namespace desktop
