// The painter's batching, as the window draws: runs of one texture go out as one
// geometry call, in drawing order, opaque ones without blending, and what lies wholly
// outside the design is dropped. Drawn on SDL's software renderer with batching forced
// on, against the same draws sent one by one.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/desktop/Painter.h"
#include "platform/desktop/SdlLibraries.h"

namespace desktop {
namespace {

// A surface of half the design's size with a software renderer and a painter on it.
struct Canvas {
    Canvas(FontLibrary& fonts, Painter::Batching batching) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer) {
            painter = std::make_unique<Painter>(renderer, fonts, nullptr, batching);
        }
    }
    ~Canvas() {
        painter.reset();
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
    }
    // A 2 x 2 texture of one colour, uploaded as the game's pictures are (the cache
    // knows whether it is opaque).
    SDL_Texture* Solid(std::array<uint8_t, 4> rgba) {
        auto t = std::make_shared<engine::Texture>();
        t->name = "solid";
        t->width = t->height = 2;
        for (int i = 0; i < 16; ++i) {
            t->rgba.push_back(rgba[i % 4]);
        }
        assets.push_back(t);
        return painter->textures().Get(t);
    }
    // The pixel at a design point.
    SDL_Color At(int x, int y) const {
        const auto* p =
            static_cast<const uint8_t*>(surface->pixels) + (y / 2) * surface->pitch + (x / 2) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    std::vector<engine::TexturePtr> assets;
};

class PainterBatchingTest : public ::testing::Test {
protected:
    SdlLibraries sdl{false};
    FontLibrary fonts;
};

TEST_F(PainterBatchingTest, RunsOfOneTextureAreOneCallAndKeepTheirOrderAndBlending) {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    Canvas batched(fonts, Painter::Batching::Always), single(fonts, Painter::Batching::Never);
    ASSERT_TRUE(batched.painter && single.painter);
    EXPECT_TRUE(batched.painter->batching());
    EXPECT_FALSE(single.painter->batching());
    for (Canvas* c : {&batched, &single}) {
        SDL_Texture* red = c->Solid({255, 0, 0, 255});    // opaque
        SDL_Texture* green = c->Solid({0, 255, 0, 128});  // half transparent
        Painter& p = *c->painter;
        p.Begin({0, 0, 1, 1});
        p.DrawQuad(red, Quad::FromRect(100, 100, 200, 200), {}, {1, 1, 1, 1});
        p.DrawQuad(red, Quad::FromRect(500, 100, 200, 200), {}, {1, 1, 1, 1});
        p.DrawQuad(green, Quad::FromRect(200, 200, 200, 200), {}, {1, 1, 1, 1});
        p.DrawQuad(red, Quad::FromRect(260, 260, 80, 80), {}, {1, 1, 1, 1});
        p.DrawQuad(red, Quad::FromRect(500, 500, 200, 200), {}, {1, 1, 1, 0.5f});
        p.FillQuad(Quad::FromRect(-400, 100, 300, 300), {1, 1, 1, 1});  // left of the design
        p.FillQuad(Quad::FromRect(100, 2000, 300, 300), {1, 1, 1, 1});  // below it
        p.End();
    }
    // The two opaque reds, the green, the red over it, the translucent red: the last is
    // blended, so it is not in the opaque run before it. Nothing for the fills outside.
    EXPECT_EQ(batched.painter->geometryCalls(), 4);

    struct Probe {
        int x, y;
        SDL_Color color;
        const char* what;
    };
    const Probe probes[] = {
        {150, 150, {255, 0, 0, 255}, "opaque red on the background"},
        {600, 150, {255, 0, 0, 255}, "the second red of the run"},
        {250, 250, {127, 128, 0, 255}, "green blended over red"},
        {380, 380, {0, 128, 127, 255}, "green blended over the background"},
        {300, 300, {255, 0, 0, 255}, "red drawn after the green covers it"},
        {600, 600, {128, 0, 127, 255}, "red at half alpha blends"},
        {50, 50, {0, 0, 255, 255}, "the background"},
    };
    for (const Probe& probe : probes) {
        for (const Canvas* c : {&batched, &single}) {
            SDL_Color got = c->At(probe.x, probe.y);
            const char* how = c == &batched ? "batched: " : "one by one: ";
            EXPECT_NEAR(got.r, probe.color.r, 2) << how << probe.what;
            EXPECT_NEAR(got.g, probe.color.g, 2) << how << probe.what;
            EXPECT_NEAR(got.b, probe.color.b, 2) << how << probe.what;
        }
    }
}

TEST_F(PainterBatchingTest, AMeshKeepsItsGoodTrianglesWhenOneNamesAMissingVertex) {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    Canvas c(fonts, Painter::Batching::Always);
    ASSERT_TRUE(c.painter);
    Painter& p = *c.painter;
    p.Begin({0, 0, 0, 1});
    // A square; its upper right triangle is good, the other names vertex 9.
    p.MeshBegin();
    p.MeshVertex({100, 100}, {0, 0}, {1, 1, 1, 1});
    p.MeshVertex({500, 100}, {0, 0}, {1, 1, 1, 1});
    p.MeshVertex({500, 500}, {0, 0}, {1, 1, 1, 1});
    p.MeshVertex({100, 500}, {0, 0}, {1, 1, 1, 1});
    const uint16_t indices[] = {0, 1, 2, 0, 2, 9};
    p.MeshDraw(nullptr, indices);
    // A second mesh in the same batch: its indices count from its own first vertex.
    p.FillQuad(Quad::FromRect(700, 100, 100, 100), {0, 1, 0, 1});
    p.End();
    EXPECT_EQ(p.geometryCalls(), 1);
    EXPECT_EQ(c.At(400, 150).r, 255) << "the good triangle";
    EXPECT_EQ(c.At(150, 400).r, 0) << "the bad one";
    EXPECT_EQ(c.At(750, 150).g, 255) << "the next mesh";
    EXPECT_EQ(c.At(750, 150).r, 0);
}

TEST_F(PainterBatchingTest, AFirstLargePlainRectangleBecomesTheClearWithTheSamePicture) {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    struct Case {
        const char* what;
        float x, y, w, h;
        bool folds;
    };
    // Edges on whole output pixels, where both ways of drawing agree on every pixel.
    const Case cases[] = {
        {"a sky over the top, ground below", -400, -200, 1880, 1500, true},
        {"inside the design, bars of background on all four sides", 100, 60, 880, 1700, true},
        {"larger than the design", -100, -100, 1300, 2200, true},
        {"under half the design", 0, 0, 1080, 900, false},
    };
    for (const Case& k : cases) {
        Canvas batched(fonts, Painter::Batching::Always), single(fonts, Painter::Batching::Never);
        ASSERT_TRUE(batched.painter && single.painter);
        for (Canvas* c : {&batched, &single}) {
            Painter& p = *c->painter;
            p.Begin({0.1f, 0.2f, 0.3f, 1});
            p.FillQuad(Quad::FromRect(k.x, k.y, k.w, k.h), {0.5f, 0.8f, 1, 1});
            p.FillQuad(Quad::FromRect(400, 1200, 200, 200), {1, 0, 0, 0.5f});  // over both
            p.End();
        }
        EXPECT_EQ(batched.painter->foldedClears(), k.folds ? 1 : 0) << k.what;
        int differing = 0;
        for (int y = 0; y < 1920; y += 2) {
            for (int x = 0; x < 1080; x += 2) {
                SDL_Color a = batched.At(x, y), b = single.At(x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        }
        EXPECT_EQ(differing, 0) << k.what;
        EXPECT_GT(batched.At(500, 1300).r, 120) << k.what << ": the translucent red over it";
    }
}

TEST_F(PainterBatchingTest, TheBackgroundAroundAFoldedClearIsFilledOnlyWhereItCanShow) {
    ASSERT_TRUE(sdl.ok()) << sdl.error();
    struct Case {
        const char* what;
        bool redFirst;  // a translucent draw over the background before the ground
        float groundW;  // the opaque ground from the left, under the sky
        int calls;      // geometry calls, batched
    };
    const Case cases[] = {
        {"the ground covers all the background", false, 1080, 2},
        {"the ground covers part; the red shows over the rest", false, 600, 3},
        {"the red comes first: the background is filled before it", true, 1080, 3},
    };
    for (const Case& k : cases) {
        Canvas batched(fonts, Painter::Batching::Always), single(fonts, Painter::Batching::Never);
        ASSERT_TRUE(batched.painter && single.painter);
        for (Canvas* c : {&batched, &single}) {
            SDL_Texture* ground = c->Solid({90, 60, 30, 255});
            Painter& p = *c->painter;
            p.Begin({0.1f, 0.2f, 0.3f, 1});
            p.FillQuad(Quad::FromRect(0, 0, 1080, 1300), {0.5f, 0.8f, 1, 1});  // the sky
            if (k.redFirst) {
                p.FillQuad(Quad::FromRect(800, 1500, 100, 100), {1, 0, 0, 0.5f});
            }
            p.DrawQuad(ground, Quad::FromRect(0, 1300, k.groundW, 620), {}, {1, 1, 1, 1});
            if (!k.redFirst) {
                p.FillQuad(Quad::FromRect(800, 1500, 100, 100), {1, 0, 0, 0.5f});
            }
            p.End();
        }
        EXPECT_EQ(batched.painter->foldedClears(), 1) << k.what;
        EXPECT_EQ(batched.painter->geometryCalls(), k.calls) << k.what;
        int differing = 0;
        for (int y = 0; y < 1920; y += 2) {
            for (int x = 0; x < 1080; x += 2) {
                SDL_Color a = batched.At(x, y), b = single.At(x, y);
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        }
        EXPECT_EQ(differing, 0) << k.what;
    }
}

}  // namespace
}  // namespace desktop
