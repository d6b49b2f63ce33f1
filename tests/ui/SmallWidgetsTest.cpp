// The small UI components: the skewed image's corners, the render-queue keeper, the
// pointer-transparent element, the frame-rate label and the aspect-ratio scaler.

#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "ui/widgets/DUIRayIgnore.h"
#include "ui/widgets/GameAdaptation.h"
#include "ui/widgets/SZUIRenderQueue.h"
#include "ui/widgets/ShowFPS.h"
#include "ui/widgets/UISkewImage.h"

namespace luagame::testing {
namespace {

// Exercises five small UI components, each in a UiWorld whose frames the test runs by hand. A test
// builds its elements, runs a frame so that components and meshes catch up, then reads the outcome
// from the mesh, the material, the click counts, the GUI labels or the transform. Element hangs a
// sized rectangle under the UI root canvas, and Corners copies vertex positions in mesh order so
// that a corner can be picked by index. State changed between frames is checked after more frames,
// either from Frames or from the two that a Tap runs.
engine::GameObject& Element(UiWorld& w, const std::string& name, engine::Vector2 size) {
    engine::GameObject& go = w.engine.scene().CreateGameObject(name, w.uiRoot);
    go.AddComponent<engine::RectTransform>().sizeDelta = size;
    return go;
}

std::vector<engine::Vector2> Corners(const engine::Graphic& g) {
    std::vector<engine::Vector2> corners;
    for (const engine::UiVertex& v : g.mesh().vertices) {
        corners.push_back(v.position);
    }
    return corners;
}

TEST(SmallWidgetsTest, ASkewedImageMovesEachCornerByItsOwnOffset) {
    UiWorld w;
    auto& plain = Element(w, "Plain", {200, 100}).AddComponent<engine::Image>();
    auto& skew = Element(w, "Skew", {200, 100}).AddComponent<UISkewImage>();
    w.Frames(1);
    // Lower left, upper left, upper right, lower right.
    const std::vector<engine::Vector2> square = {{-100, -50}, {-100, 50}, {100, 50}, {100, -50}};
    ASSERT_EQ(Corners(plain), square);
    EXPECT_EQ(Corners(skew), square) << "zero offsets draw as a plain image";
    // Equal indices mean the same two triangles, so a skewed image may differ from a plain one
    // only in where its corners lie.
    EXPECT_EQ(skew.mesh().indices, plain.mesh().indices);
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Info, "200"));

    // From a script, as a template's fields or the properties would set it.
    ASSERT_TRUE(w.Run(R"(
        local skew = GameObject.Find("Skew"):GetComponent("UISkewImage")
        skew.OffsetLeftTop = Vector3.New(10, 0, 0)
        assert(skew:GetOffsetVector(1).x == 10 and skew:GetOffsetVector(7).x == 0)
    )"));
    // Only index 1, the upper left, may move: -100 + 10 = -90, with y still 50. Index 7 lies past
    // the four corners and has to read as zero, not fail.
    w.Frames(1);
    EXPECT_EQ(Corners(skew),
              (std::vector<engine::Vector2>{{-100, -50}, {-90, 50}, {100, 50}, {100, -50}}));
    skew.offsetRightButtom = {0, -5, 0};  // a field written straight shows too
    w.Frames(1);
    // Index 3 is the lower right corner: y goes from -50 to -50 - 5 = -55 and x stays 100.
    EXPECT_EQ(Corners(skew)[3], (engine::Vector2{100, -55}));
}

TEST(SmallWidgetsTest, TheRenderQueueIsKeptOnTheSharedMaterial) {
    UiWorld w;
    engine::Scene& scene = w.engine.scene();
    // Both renderers hold this one material, so a queue written through the keeper's object
    // applies to the sibling as well.
    auto shared = std::make_shared<engine::Material>();
    auto& keeper = scene.CreateGameObject("Effect").AddComponent<engine::SpriteRenderer>();
    keeper.sharedMaterial = shared;
    keeper.sortingOrder = 5;
    auto& queue = keeper.gameObject().AddComponent<SZUIRenderQueue>();
    queue.renderQueue = 2000;
    auto& sibling = scene.CreateGameObject("SameMaterial").AddComponent<engine::SpriteRenderer>();
    sibling.sharedMaterial = shared;
    sibling.sortingOrder = 9;
    // Gets no material and no sorting order, so its place in the draw list comes from defaults.
    auto& plain = scene.CreateGameObject("Plain").AddComponent<engine::SpriteRenderer>();
    w.Frames(1);
    EXPECT_EQ(shared->renderQueue, 2000);
    // A lower queue draws first, whatever the sorting orders say.
    std::vector<engine::DrawItem> order;
    engine::CollectDrawList(scene, order);
    std::vector<engine::Component*> drawn;
    for (const engine::DrawItem& item : order) {
        drawn.push_back(item.component);
    }
    // Keeper and sibling share queue 2000, so their sorting orders 5 and 9 decide between them.
    // The plain sprite comes last although its order was never raised.
    EXPECT_EQ(drawn, (std::vector<engine::Component*>{&keeper, &sibling, &plain}));

    shared->renderQueue = 3100;  // changed elsewhere: set back in the next frame
    w.Frames(1);
    EXPECT_EQ(shared->renderQueue, 2000);

    queue.runOnlyOnce = true;
    // This frame still applies the queue and then disables the component, which is why the 3100
    // written afterwards survives two more frames.
    w.Frames(1);
    EXPECT_FALSE(queue.enabled());
    shared->renderQueue = 3100;
    w.Frames(2);
    EXPECT_EQ(shared->renderQueue, 3100) << "applied once, then switched off";

    // Without a material there is nothing to set, and nothing fails.
    auto& bare = plain.gameObject().AddComponent<SZUIRenderQueue>();
    w.Frames(1);
    EXPECT_TRUE(bare.enabled());
}

// Counts the clicks its element receives.
struct ClickCounter : engine::Component, engine::PointerClickHandler {
    const char* TypeName() const override { return "ClickCounter"; }
    // The counter only reacts to events, so it asks for no per-frame update.
    bool WantsUpdate() const override { return false; }
    void OnPointerClick(engine::PointerEventData&) override { ++clicks; }
    int clicks = 0;
};

TEST(SmallWidgetsTest, APressOverARayIgnoredElementReachesTheOneBehind) {
    UiWorld w;
    engine::GameObject& back = Element(w, "Back", {400, 400});
    back.AddComponent<engine::Image>();
    auto& behind = back.AddComponent<ClickCounter>();
    engine::GameObject& front = Element(w, "Front", {200, 200});  // drawn later: on top
    front.AddComponent<engine::Image>();
    auto& over = front.AddComponent<ClickCounter>();
    w.Tap(UiWorld::At(0, 0));
    // The first tap proves that the front element covers the back one. Without it, a click
    // arriving behind later would say nothing about the ray-ignore component.
    ASSERT_EQ(over.clicks, 1);
    ASSERT_EQ(behind.clicks, 0);
    front.AddComponent<DUIRayIgnore>();  // between frames: no canvas pass has seen it
    w.Tap(UiWorld::At(0, 0));
    EXPECT_EQ(over.clicks, 1);
    EXPECT_EQ(behind.clicks, 1);
}

TEST(SmallWidgetsTest, TheFrameRateShowsZeroUntilTheFirstWindowHasPassed) {
    UiWorld w;
    auto& fps = w.engine.scene().CreateGameObject("Fps").AddComponent<ShowFPS>();
    // Returns a marker while no label is drawn, since front() on an empty list is undefined.
    auto label = [&] {
        const auto& labels = w.ui.gui().labels();
        return labels.empty() ? std::string("(none)") : labels.front().text;
    };
    w.Frames(20);
    EXPECT_EQ(label(), "FPS:0.00");
    const auto& shown = w.ui.gui().labels().front();
    // 1080 / 2 - 100 = 440, which centres the 200 wide label on the screen's middle at 540.
    EXPECT_EQ(shown.rect.x, 1080 / 2 - 100);
    EXPECT_EQ(shown.rect.y, 20);
    EXPECT_EQ(shown.rect.width, 200);
    EXPECT_EQ(fps.fontStyle.fontSize, 40);
    // 0.6 s is 36 frames, 56 with the 20 before: past the first window's 32 frames but short of
    // the end of a second one.
    w.Seconds(0.6);
    // 32 frames in the first window of 31 frame times: the frame of Start counts too.
    EXPECT_NEAR(fps._fps, 32 / (31 / 60.0), 0.01);
    EXPECT_EQ(label(), ShowFPS::Label(fps._fps));
    // Two decimals are rounded, not cut: 59.996 gives 60.00, where cutting would give 59.99.
    EXPECT_EQ(ShowFPS::Label(59.996f), "FPS:60.00");
}

TEST(SmallWidgetsTest, TheAspectRatioScaler) {
    struct Case {
        int width, height;
        float scale;
    };
    // The expected scale is the screen's width / height over that of 1080 x 1920, which is 0.5625.
    // So 1080 / 2340 = 0.4615 gives 0.8205, 1536 / 2048 = 0.75 gives 1.3333, and 720 x 1280 has
    // the same shape and stays at 1.
    for (const Case& c : {Case{1080, 1920, 1}, Case{1080, 2340, 0.8205f}, Case{1536, 2048, 1.3333f},
                          Case{720, 1280, 1}}) {
        UiWorld w;
        w.ui.SetScreenSize(c.width, c.height);
        auto& go = w.engine.scene().CreateGameObject("Scaled");
        go.AddComponent<GameAdaptation>();
        w.Frames(1);
        EXPECT_NEAR(go.transform().localScale().x, c.scale, 0.0001) << c.width << "x" << c.height;
        EXPECT_EQ(go.transform().localScale().y, go.transform().localScale().x);
        EXPECT_EQ(go.transform().localScale().z, 1);
    }
}

}  // namespace
}  // namespace luagame::testing
