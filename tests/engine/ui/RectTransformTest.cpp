/*
 * Checks the geometry of the UI: rectangles from anchors and pivots, canvas scaling, drawing
 * order, layout groups and screen to world conversion. Tests build small trees under a canvas, set
 * the inputs and compare the results with numbers worked out by hand. Rectangles can be read
 * straight after a change, while canvas scale, layout and the draw list are read after Refresh has
 * recomputed them.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

// The rectangle is relative to the object's own pivot, the anchored position to its anchor point
// in the parent.
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta;
    Vector3 localPosition;
    Rect expectedRect;
    Vector2 expectedAnchored;
};

// Parent: 400 x 200, pivot in the middle, so its rect is (-200, -100, 400, 200).
class RectTransformTest : public UiFixture {};

TEST_F(RectTransformTest, RectAndAnchoredPositionFollowAnchorsAndPivot) {
    // Size is the anchor span times the parent's size plus sizeDelta, and the rectangle starts at
    // minus pivot times size. Inset by 20, the width is 400 - 40 = 360 and x is -180. In the last
    // case the anchor lies on the parent's bottom edge at y = -100, so a local y of -90 is 10
    // above it.
    const RectCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0, 0},
         {-50, -25, 100, 50},
         {0, 0}},
        {"lower left pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {10, 20, 0},
         {0, 0, 100, 50},
         {10, 20}},
        {"hung on the top right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {80, 40},
         {200, 100, 0},
         {-80, -40, 80, 40},
         {0, 0}},
        {"stretched across, inset 20",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -40},
         {0, 0, 0},
         {-180, -80, 360, 160},
         {0, 0}},
        {"stretched horizontally at the bottom",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 30},
         {0, -90, 0},
         {-200, 0, 400, 30},
         {0, 10}},
    };
    GameObject& canvas = MakeCanvas();
    GameObject& parent = Box(canvas, "Parent", 0, 0, 400, 200);
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& child = scene().CreateGameObject("Child", &parent);
        auto& rt = child.AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.sizeDelta = c.sizeDelta;
        child.transform().SetLocalPosition(c.localPosition);
        EXPECT_EQ(rt.rect(), c.expectedRect);
        EXPECT_EQ(rt.anchoredPosition(), c.expectedAnchored);
        rt.SetAnchoredPosition({5, 6});
        EXPECT_EQ(rt.anchoredPosition(), (Vector2{5, 6}));
        scene().DestroyImmediate(child);
    }
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsKeepsAnchorsAndTheOtherAxis) {
    GameObject& canvas = MakeCanvas();
    GameObject& parent = Box(canvas, "Parent", 0, 0, 400, 200);
    GameObject& child = scene().CreateGameObject("Child", &parent);
    auto& rt = child.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 0.5f};
    rt.sizeDelta = {-10, 7};
    // The anchors span the parent's 400, so a width of 250 needs a sizeDelta.x of -150. Storing
    // 250 there would give 650.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    EXPECT_FLOAT_EQ(rt.rect().width, 250);
    EXPECT_FLOAT_EQ(rt.rect().height, 107);  // half of 200, plus 7
    EXPECT_EQ(rt.anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(rt.anchorMax, (Vector2{1, 0.5f}));
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 300);
    EXPECT_FLOAT_EQ(rt.rect().height, 300);
    EXPECT_FLOAT_EQ(rt.rect().width, 250);
}

// A match of 0 scales by width and 1 by height; values between blend the two. The expected size is
// the screen size divided by the scale, in design units.
struct ScaleCase {
    int width, height;
    float match;
    float scale;
    Vector2 size;
};

TEST_F(RectTransformTest, CanvasScalesFromTheReferenceResolution) {
    // In the last case the width ratio is 2 and the height ratio 1. Blending logarithms halfway
    // gives the square root of 2, about 1.414, where a plain average would give 1.5.
    const ScaleCase cases[] = {
        {1080, 1920, 0, 1, {1080, 1920}},
        {540, 960, 0, 0.5f, {1080, 1920}},
        {1080, 2340, 0, 1, {1080, 2340}},  // matching width: taller screens show more height
        {1080, 2340, 1, 2340.0f / 1920, {1080 * 1920.0f / 2340, 1920}},
        {1536, 2048, 0, 1536.0f / 1080, {1080, 2048 * 1080.0f / 1536}},
        {2160, 1920, 0.5f, 1.4142135f, {2160 / 1.4142135f, 1920 / 1.4142135f}},  // log blend
    };
    GameObject& canvasObject = MakeCanvas();
    auto* canvas = canvasObject.GetComponent<Canvas>();
    Box(canvasObject, "Full", 0, 0);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        canvas->matchWidthOrHeight = c.match;
        ui.SetScreenSize(c.width, c.height);
        ui.Refresh();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
        EXPECT_NEAR(canvas->size().x, c.size.x, 1e-2);
        EXPECT_NEAR(canvas->size().y, c.size.y, 1e-2);
        EXPECT_NEAR(canvasObject.GetComponent<RectTransform>()->rect().width, c.size.x, 1e-2);
    }
}

TEST_F(RectTransformTest, DrawListIsTreeOrderWithCanvasGroupsAlphaAndSortedCanvases) {
    GameObject& back = MakeCanvas("Back", 0);
    GameObject& front = MakeCanvas("Front", 5);  // created first in a later order
    GameObject& a = Box(back, "A", 0, 0);
    GameObject& b = Box(a, "B", 10, 0);
    Box(back, "C", 0, 0);
    Box(front, "F", 0, 0);
    a.AddComponent<CanvasGroup>().alpha = 0.5f;
    b.GetComponent<Image>()->SetColor({1, 0, 0, 0.8f});
    ui.Refresh();
    std::vector<std::string> order;
    for (const UiDrawItem& item : ui.drawList()) {
        order.push_back(item.graphic->gameObject().name());
    }
    // Within a canvas a parent draws before its children and a whole subtree before the next
    // sibling, so B comes ahead of C. The canvas with order 5 follows the one with order 0.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C", "F"}));
    const UiDrawItem& itemB = ui.drawList()[1];
    // The group sits on A, but its 0.5 carries down to B and multiplies B's own alpha: 0.8 * 0.5 =
    // 0.4.
    EXPECT_FLOAT_EQ(itemB.alpha, 0.5f);
    EXPECT_FLOAT_EQ(itemB.color.a, 0.4f);
    // B sits 10 units right of A, which is at the canvas centre (540, 960 in design space).
    Vector2 centre = itemB.toCanvas.Apply(itemB.rect.center());
    EXPECT_FLOAT_EQ(centre.x, 550);
    EXPECT_FLOAT_EQ(centre.y, 960);
    EXPECT_EQ(itemB.graphic->mesh().vertices.size(), 4u);
}

TEST_F(RectTransformTest, LayoutGroupPlacesChildrenAndFitsTheContent) {
    GameObject& canvas = MakeCanvas();
    GameObject& content = scene().CreateGameObject("Content", &canvas);
    auto& rt = content.AddComponent<RectTransform>();
    rt.pivot = {0, 0.5f};
    // The width starts at 0, so the final one comes entirely from fitContent.
    rt.sizeDelta = {0, 200};
    auto& layout = content.AddComponent<LayoutGroup>();
    layout.spacing = 10;
    layout.padding = {5, 5, 0, 0};
    layout.childAlignment = TextAnchor::MiddleLeft;
    layout.fitContent = true;
    for (int i = 0; i < 3; ++i) {
        Box(content, "Item" + std::to_string(i), 0, 0, 100, 150);
    }
    // An inactive child takes neither room nor spacing, so Item2 moves up next to Item0.
    content.transform().GetChild(1)->gameObject().SetActive(false);
    ui.Refresh();
    EXPECT_FLOAT_EQ(rt.rect().width, 5 + 100 + 10 + 100 + 5);
    // The pivot is on the content's left edge, so positions count from there to each item's
    // centre: 5 + 50 = 55, then 5 + 100 + 10 + 50 = 165.
    EXPECT_FLOAT_EQ(content.transform().GetChild(0)->localPosition().x, 55);
    EXPECT_FLOAT_EQ(content.transform().GetChild(2)->localPosition().x, 165);
    EXPECT_FLOAT_EQ(content.transform().GetChild(2)->localPosition().y, 0);
}

TEST_F(RectTransformTest, ScreenPointToWorldPointLandsOnTheRectanglesPlane) {
    GameObject& canvas = MakeCanvas();
    canvas.transform().SetLocalPosition({3, 4, 0});  // the canvas's own place in the world
    GameObject& plane = Box(canvas, "Plane", 100, 50);
    plane.transform().SetLocalPosition({100, 50, 7});
    ui.SetScreenSize(540, 960);  // half the reference: half a pixel per design unit
    Vector3 world;
    // The point is (50, 25) pixels from the screen centre, which at half scale is (100, 50) design
    // units. Adding the canvas's own (3, 4) gives world (103, 54), and z comes from the plane.
    ASSERT_TRUE(ui.ScreenPointToWorldPointInRectangle(*plane.GetComponent<RectTransform>(),
                                                      {270 + 50, 480 + 25}, world));
    EXPECT_FLOAT_EQ(world.x, 3 + 100);
    EXPECT_FLOAT_EQ(world.y, 4 + 50);
    EXPECT_FLOAT_EQ(world.z, 7);
    Vector2 local;
    ASSERT_TRUE(ui.ScreenPointToLocalPointInRectangle(*plane.GetComponent<RectTransform>(),
                                                      {270 + 50, 480 + 25}, local));
    // The same point lies exactly on the plane's pivot, so its local coordinates are zero.
    EXPECT_NEAR(local.x, 0, 1e-4);
    EXPECT_NEAR(local.y, 0, 1e-4);

    GameObject& loose = scene().CreateGameObject("NoCanvas");
    auto& looseRect = loose.AddComponent<RectTransform>();
    // Without a canvas above it there is no screen mapping to use, so the conversion reports
    // failure.
    EXPECT_FALSE(ui.ScreenPointToWorldPointInRectangle(looseRect, {1, 1}, world));
}

}  // namespace
}  // namespace engine::testing
