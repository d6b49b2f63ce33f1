// The UI canvas drawn offscreen from the UI system's draw list: where images land, which
// way up their textures are, fills, override sprites, group alpha, draw order, texts in
// their rectangles and the immediate-mode labels; uploads once per texture asset.

#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SdlLibraries.h"
#include "support/Textures.h"
#include "ui/widgets/UISkewImage.h"

namespace desktop {
namespace {

using engine::Color;
using engine::GameObject;

// Builds small canvases of game objects, draws them offscreen and checks single pixels or counts
// of lit ones. Draw() runs an engine frame and then has the renderer paint the scene, so a change
// to a component is checked only after another draw. Positions are given in canvas units around
// the screen's centre, and At() turns them into screen pixels. The painter and its texture cache
// last for a whole test, which lets the last test follow uploads across many frames.
engine::TexturePtr Plain(uint8_t r, uint8_t g, uint8_t b) {
    auto t = std::make_shared<engine::Texture>();
    t->name = "plain";
    t->width = t->height = 1;
    t->rgba = {r, g, b, 255};
    return t;
}

class UiDrawingTest : public engine::testing::UiFixture {
protected:
    // Draws the scene as a frame would, then reads pixels by canvas-local coordinates
    // (origin at the screen's centre, y up).
    void Draw() {
        engine.Frame();
        renderer.Draw(scene(), offscreen.painter());
    }
    SDL_Color At(float x, float y) {
        // The centre of a 1080 by 1920 screen is pixel (540, 960), and screen y runs downwards:
        // canvas (-300, 500) is pixel (240, 460).
        return offscreen.Pixel(static_cast<int>(540 + x), static_cast<int>(960 - y));
    }
    // Counts the lit pixels in a half-open rectangle, x0 and y0 included, x1 and y1 not.
    int Inked(float x0, float y0, float x1, float y1) {
        int n = 0;
        for (float y = y0; y < y1; y += 1) {
            for (float x = x0; x < x1; x += 1) {
                SDL_Color c = At(x, y);
                // The sum is taken before the comparison, so a pixel with any colour adds exactly
                // 1.
                n += c.r + c.g + c.b != 0;
            }
        }
        return n;
    }

    SdlLibraries sdl{false};
    FontLibrary fonts;
    Offscreen offscreen{fonts};
    // The background is black, so a pixel left at zero in all channels counts as not drawn.
    SceneRenderer renderer{Color{0, 0, 0, 1}};
};

TEST_F(UiDrawingTest, ImagesLandInTheirRectanglesTheRightWayUp) {
    GameObject& canvas = MakeCanvas();
    // The position is the box's centre: this one spans x -350..-250 and y 470..530, so the probes
    // at +55 and +35 fall 5 units outside.
    GameObject& plain = Box(canvas, "plain", -300, 500, 100, 60);
    plain.GetComponent<engine::Image>()->SetColor({1, 1, 0, 1});
    GameObject& pictured = Box(canvas, "pictured", 200, -400, 200, 200);
    pictured.GetComponent<engine::Image>()->SetSprite(
        engine::Sprite::Whole(testsupport::Quadrants()));
    Draw();
    SDL_Color c = At(-300, 500);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(At(-300 + 55, 500).r, 0);  // just right of it
    EXPECT_EQ(At(-300, 500 + 35).r, 0);  // just above it
    // The picture spans x 100..300 and y -500..-300. Each probe sits in the middle of a quadrant,
    // away from the borders between colours; a vertical flip would show blue here.
    EXPECT_EQ(At(150, -350).r, 255) << "red is at the top left";
    EXPECT_EQ(At(250, -350).g, 255) << "green at the top right";
    EXPECT_EQ(At(150, -450).b, 255) << "blue at the bottom left";
    SDL_Color white = At(250, -450);
    EXPECT_EQ(white.r + white.g + white.b, 3 * 255) << "white at the bottom right";
}

TEST_F(UiDrawingTest, FillOverrideGroupAlphaAndOrderShowAsTheyShould) {
    GameObject& canvas = MakeCanvas();
    auto& bar = *Box(canvas, "bar", 0, 600, 400, 50).GetComponent<engine::Image>();
    bar.filled = true;
    // The bar spans x -200..200, so a quarter fill ends at -100. The checks below stop at -110 and
    // start again at -90, leaving 10 units on either side of the cut.
    bar.SetFillAmount(0.25f);
    auto& swapped = *Box(canvas, "swapped", -300, 0, 100, 100).GetComponent<engine::Image>();
    swapped.SetSprite(engine::Sprite::Whole(Plain(255, 0, 0)));
    swapped.SetOverrideSprite(engine::Sprite::Whole(Plain(0, 0, 255)));
    GameObject& faded = Box(canvas, "faded", 0, 0, 100, 100);
    // White at alpha 0.5 over black is 127.5 a channel, hence the tolerance around 128.
    faded.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    Box(canvas, "under", 300, 0, 100, 100).GetComponent<engine::Image>()->SetColor({1, 0, 0, 1});
    // Covers x 275..325 and y -25..25 of the larger box beneath, so the probe at (340, 40) still
    // finds the red one.
    Box(canvas, "over", 300, 0, 50, 50).GetComponent<engine::Image>()->SetColor({0, 1, 0, 1});
    Draw();
    EXPECT_GT(Inked(-200, 590, -110, 610), 0) << "the first quarter of the bar";
    EXPECT_EQ(Inked(-90, 590, 200, 610), 0) << "the rest is cut";
    EXPECT_EQ(At(-300, 0).b, 255);
    EXPECT_EQ(At(-300, 0).r, 0) << "the override sprite hides the sprite";
    EXPECT_NEAR(At(0, 0).r, 128, 2) << "half faded by its group";
    EXPECT_EQ(At(300, 0).g, 255) << "a later sibling draws on top";
    EXPECT_EQ(At(340, 40).r, 255);
}

TEST_F(UiDrawingTest, ASkewedImageIsDrawnAsItsMovedCorners) {
    GameObject& canvas = MakeCanvas();
    GameObject& banner = scene().CreateGameObject("banner", &canvas);
    banner.AddComponent<engine::RectTransform>().sizeDelta = {400, 100};
    banner.transform().SetLocalPosition({0, -400, 0});
    auto& skew = banner.AddComponent<luagame::UISkewImage>();
    skew.SetOffsetLeftTop({100, 0, 0});
    skew.SetOffsetRightTop({100, 0, 0});
    Draw();
    // The rectangle spans x -200..200, y -450..-350; its top edge moved 100 to the right.
    EXPECT_EQ(At(-190, -440).r, 255) << "bottom left stays";
    // The left edge now runs from (-200, -450) to (-100, -350). At y -360 it has reached x -110,
    // so this point lies outside.
    EXPECT_EQ(At(-190, -360).r, 0) << "top left moved away";
    // The right edge runs from (200, -450) to (300, -350): at y -355 it is at x 295 and this point
    // is inside, while at y -445 it is at 205 and the next one is outside.
    EXPECT_EQ(At(280, -355).r, 255) << "top right moved here";
    EXPECT_EQ(At(280, -445).r, 0);
    EXPECT_EQ(At(50, -400).r, 255) << "the middle is filled";
}

TEST_F(UiDrawingTest, TextsSitInTheirRectanglesByAlignmentAndLabelsOnTop) {
    ASSERT_FALSE(fonts.fontFile().empty());
    GameObject& canvas = MakeCanvas();
    GameObject& label = scene().CreateGameObject("label", &canvas);
    auto& rt = label.AddComponent<engine::RectTransform>();
    rt.sizeDelta = {600, 300};
    label.transform().SetLocalPosition({0, 400, 0});
    auto& text = label.AddComponent<engine::Text>();
    text.SetText("等级 12");
    text.fontSize = 80;
    text.alignment = engine::TextAnchor::UpperLeft;
    Draw();
    // The rectangle spans x -300..300, y 250..550; upper left is where the ink is.
    EXPECT_GT(Inked(-300, 450, -100, 550), 200);
    EXPECT_EQ(Inked(0, 250, 300, 550), 0);
    // No ink below y 420 shows that the text starts at the top edge and stays on one line.
    EXPECT_EQ(Inked(-300, 250, 300, 420), 0);

    text.alignment = engine::TextAnchor::LowerRight;
    // The alignment is assigned as a plain field, so the text is marked changed by hand before the
    // next draw.
    text.SetVerticesDirty();
    Draw();
    EXPECT_GT(Inked(100, 250, 300, 350), 200);
    EXPECT_EQ(Inked(-300, 350, 300, 550), 0);

    engine::GuiStyle style;
    style.fontSize = 40;
    ui.gui().Label({10, 10, 400, 60}, "FPS 60", style);
    // Called directly instead of through Draw(), so that no new engine frame comes between issuing
    // the immediate-mode label and painting it.
    renderer.Draw(scene(), offscreen.painter());
    int ink = 0;
    // Read with Pixel(), as the label's rectangle is in screen pixels with y downwards. The canvas
    // text lies in rows 410 to 710 and cannot add to this count.
    for (int y = 10; y < 70; ++y) {
        for (int x = 10; x < 410; ++x) {
            SDL_Color c = offscreen.Pixel(x, y);
            ink += c.r + c.g + c.b != 0;
        }
    }
    EXPECT_GT(ink, 100) << "labels are drawn in screen pixels from the top left";
}

TEST_F(UiDrawingTest, ATextureIsUploadedOnceAndFreedWithItsAsset) {
    GameObject& canvas = MakeCanvas();
    engine::TexturePtr texture = testsupport::Quadrants();
    auto& a = *Box(canvas, "a", -200, 0).GetComponent<engine::Image>();
    auto& b = *Box(canvas, "b", 200, 0).GetComponent<engine::Image>();
    // Two separate sprites share one texture, so a single upload shows that the cache goes by
    // texture and not by sprite or image.
    a.SetSprite(engine::Sprite::Whole(texture));
    b.SetSprite(engine::Sprite::Whole(texture));
    for (int i = 0; i < 5; ++i) {
        Draw();
    }
    TextureCache& cache = offscreen.painter().textures();
    EXPECT_EQ(cache.uploads(), 1);
    EXPECT_EQ(cache.size(), 1u);
    // The texture is held through shared pointers, so both images and the local one must let go
    // before it is destroyed. The cache must not keep it alive itself.
    a.SetSprite(nullptr);
    b.SetSprite(nullptr);
    texture.reset();  // the asset is unloaded
    // Gives the cache a number of frames to drop the entry; the test does not require it to go in
    // the first one.
    for (int i = 0; i < 30; ++i) {
        Draw();
    }
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace desktop
