// The world camera's pass drawn offscreen: sprites where the camera sees them (and move
// with a shake), tiled and mirrored sprites, sorting, world texts and skeleton figures
// with their shapes, colours and flip.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SdlLibraries.h"
#include "support/Textures.h"

namespace desktop {
namespace {

using engine::GameObject;

class WorldDrawingTest : public ::testing::Test {
protected:
    WorldDrawingTest() {
        // 9.6 units high on 1920 pixels: 100 pixels a unit, the origin in the middle.
        GameObject& cam = engine.scene().CreateGameObject("MainCamera");
        camera = &cam.AddComponent<engine::Camera>();
        camera->orthographicSize = 9.6f;
        camera->backgroundColor = {0, 0, 0.2f, 1};
        auto sprite = engine::Sprite::Whole(testsupport::Quadrants());
        auto s = std::make_shared<engine::Sprite>(*sprite);
        s->pixelsPerUnit = 4;  // one unit a side
        ui.SetSpriteResolver([s](const std::string& name) {
            return name == "quadrants" || name == "green_torso" ? engine::SpritePtr(s) : nullptr;
        });
        animation.SetSource([](const std::string& name) {
            std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/tests/engine/anim/data/" + name +
                             ".json");
            std::ostringstream text;
            text << in.rdbuf();
            return in ? engine::Outcome<std::string>::Ok(text.str())
                      : engine::Outcome<std::string>::Fail("no such figure");
        });
    }
    engine::SpriteRenderer& Sprite(const char* name, float x, float y) {
        GameObject& o = engine.scene().CreateGameObject(name);
        o.transform().SetLocalPosition({x, y, 0});
        return o.AddComponent<engine::SpriteRenderer>();
    }
    void Draw() {
        engine.Frame();
        renderer.Draw(engine.scene(), offscreen.painter());
    }
    // The pixel at a world point.
    SDL_Color At(float x, float y) {
        return offscreen.Pixel(static_cast<int>(540 + x * 100), static_cast<int>(960 - y * 100));
    }
    static bool Is(SDL_Color c, int r, int g, int b) {
        return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
    }

    engine::Engine engine;
    engine::UiSystem ui{engine};
    engine::AnimationSystem animation{engine};
    engine::Camera* camera = nullptr;
    SdlLibraries sdl{false};
    FontLibrary fonts;
    Offscreen offscreen{fonts};
    SceneRenderer renderer;
};

TEST_F(WorldDrawingTest, SpritesStandWhereTheCameraSeesThemAndMoveWithIt) {
    Sprite("box", 2, 3).color = {1, 0, 0, 1};
    Draw();
    EXPECT_TRUE(Is(At(2, 3), 255, 0, 0));
    EXPECT_TRUE(Is(At(2.45f, 2.55f), 255, 0, 0));
    EXPECT_TRUE(Is(At(2.55f, 3), 0, 0, 51)) << "1 x 1 unit, the camera's background beside";
    camera->transform().SetLocalPosition({1, 0, 0});  // a shake moves the view
    Draw();
    EXPECT_TRUE(Is(At(1, 3), 255, 0, 0));
    EXPECT_TRUE(Is(At(2, 3), 0, 0, 51));
}

TEST_F(WorldDrawingTest, TiledMirroredAndSortedSpritesShowAsTheyShould) {
    auto& ground = Sprite("ground", -3, -5);
    ground.sprite = "quadrants";
    ground.drawMode = engine::SpriteRenderer::DrawMode::Tiled;
    ground.size = {2.5f, 1};  // two whole tiles and half of one
    auto& mirrored = Sprite("mirrored", 3, 5);
    mirrored.sprite = "quadrants";
    mirrored.flipX = true;
    auto& back = Sprite("back", 0, 0);
    back.color = {1, 0, 0, 1};
    back.sortingOrder = 2;
    Sprite("front", 0.2f, 0).color = {0, 1, 0, 1};  // later in the hierarchy, lower order
    auto& hidden = Sprite("unloaded", -3, 3);
    hidden.sprite = "not-loaded";
    Draw();
    for (float left : {-4.25f, -3.25f, -2.25f}) {  // each tile's top left quarter is red
        EXPECT_TRUE(Is(At(left + 0.2f, -4.8f), 255, 0, 0)) << left;
    }
    EXPECT_TRUE(Is(At(-3.25f + 0.7f, -4.8f), 0, 255, 0));
    EXPECT_TRUE(Is(At(-1.25f + 0.1f, -4.8f), 0, 0, 51)) << "the half tile ends the size";
    EXPECT_TRUE(Is(At(2.7f, 5.2f), 0, 255, 0)) << "mirrored: green at the top left";
    EXPECT_TRUE(Is(At(3.3f, 5.2f), 255, 0, 0));
    EXPECT_TRUE(Is(At(0.1f, 0), 255, 0, 0)) << "the higher order draws on top";
    EXPECT_TRUE(Is(At(-3, 3), 0, 0, 51)) << "a sprite not loaded shows nothing";
}

TEST_F(WorldDrawingTest, WorldTextsAndSkeletonFiguresAreDrawnWithTheirPose) {
    ASSERT_FALSE(fonts.fontFile().empty());
    GameObject& label = engine.scene().CreateGameObject("damage");
    label.transform().SetLocalPosition({0, 6, 0});
    auto& text = label.AddComponent<engine::TextMesh>();
    text.text = "-120";
    text.fontSize = 64;
    text.characterSize = 1;  // a line a unit high
    text.color = {1, 1, 1, 1};
    GameObject& hero = engine.scene().CreateGameObject("hero");
    hero.transform().SetLocalPosition({-3, 0, 0});
    auto& figure = hero.AddComponent<engine::SkeletonAnimation>();
    figure.skeletonData = "figure";
    Draw();
    int ink = 0;
    for (float x = -1; x < 1; x += 0.05f) {
        for (float y = 5.5f; y < 6.5f; y += 0.05f) {
            ink += !Is(At(x, y), 0, 0, 51);
        }
    }
    EXPECT_GT(ink, 60) << "the text around its anchor";
    EXPECT_TRUE(Is(At(4, 6), 0, 0, 51));
    // The torso box (0.6 x 1 on the body bone, 0.5 up) and the fist circle on the arm.
    EXPECT_TRUE(Is(At(-3, 0.5f), 204, 153, 102));
    EXPECT_TRUE(Is(At(-2.5f, 0.5f), 255, 128, 128));
    EXPECT_TRUE(Is(At(-3.5f, 0.5f), 0, 0, 51));
    figure.SetFlipX(true);
    Draw();
    EXPECT_TRUE(Is(At(-3.5f, 0.5f), 255, 128, 128)) << "the flip mirrors the figure";
    EXPECT_TRUE(Is(At(-2.5f, 0.5f), 0, 0, 51));
}

TEST_F(WorldDrawingTest, SkinsSwapImageAttachmentsAndColourAndAlphaTintTheFigure) {
    GameObject& hero = engine.scene().CreateGameObject("hero");
    hero.transform().SetLocalPosition({-3, 0, 0});
    auto& figure = hero.AddComponent<engine::SkeletonAnimation>();
    figure.skeletonData = "figure";
    Draw();
    ASSERT_TRUE(Is(At(-3, 0.5f), 204, 153, 102)) << "the default skin's box";
    ASSERT_TRUE(figure.SetSkin("Green"));
    Draw();
    // The torso's image over its 0.6 x 1 box, the right way up: red top left, white
    // bottom right; the fist of the default skin stays.
    EXPECT_TRUE(Is(At(-3.2f, 0.85f), 255, 0, 0));
    EXPECT_TRUE(Is(At(-2.8f, 0.15f), 255, 255, 255));
    EXPECT_TRUE(Is(At(-2.8f, 0.85f), 0, 255, 0));
    EXPECT_TRUE(Is(At(-2.5f, 0.5f), 255, 128, 128));
    figure.SetColor({1, 1, 1, 0.5f});
    Draw();
    EXPECT_TRUE(Is(At(-2.8f, 0.15f), 128, 128, 153)) << "half over the background";
    figure.SetColor({0, 1, 1, 1});
    Draw();
    EXPECT_TRUE(Is(At(-2.8f, 0.15f), 0, 255, 255)) << "the figure's colour tints its parts";
    figure.SetColor({1, 1, 1, 0});
    Draw();
    EXPECT_TRUE(Is(At(-3, 0.5f), 0, 0, 51)) << "a transparent figure is not drawn";
}

}  // namespace
}  // namespace desktop
