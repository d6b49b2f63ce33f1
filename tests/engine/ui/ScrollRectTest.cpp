/*
 * Drives a horizontal scroll view and an event trigger through a headless engine. The fixture's
 * pointer calls each queue one event and run one frame, so a drag is a series of frames that gives
 * the content its speed. The scroll tests then run further frames and read the content's local x
 * or the velocity. The trigger test builds an object from JSON and checks that one tap reaches
 * both a target named in the data and a listener added in code.
 */
#include <gtest/gtest.h>

#include "engine/bundle/TemplateAsset.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

// A 500 x 200 view at the canvas centre over a 2000-unit strip whose left edge starts
// at the view's left edge (local x -250).
class ScrollRectTest : public UiFixture {
protected:
    ScrollRectTest() {
        GameObject& canvas = MakeCanvas();
        GameObject& view = Box(canvas, "View", 0, 0, 500, 200);
        scroll = &view.AddComponent<ScrollRect>();
        scroll->vertical = false;
        GameObject& strip = scene().CreateGameObject("Content", &view);
        content = &strip.AddComponent<RectTransform>();
        // With pivot x at 0 the strip's local x is its left edge, so it rests between -250 (start)
        // and 250 - 2000 = -1750 (end).
        content->pivot = {0, 0.5f};
        content->sizeDelta = {2000, 200};
        strip.transform().SetLocalPosition({-250, 0, 0});
        scroll->content = content;
    }
    float X() const { return content->transform().localPosition().x; }
    // Spreads dx over `steps` frames after the 20-unit start: DragBy(-300, 6) puts the finger at
    // -20, then -70, -120 and on to -320, where it lifts.
    void DragBy(float dx, int steps) {
        Press(At(0, 0));
        MoveTo(At(dx > 0 ? 20 : -20, 0));  // past the threshold: the drag begins here
        for (int i = 1; i <= steps; ++i) {
            MoveTo(At((dx > 0 ? 20 : -20) + dx * i / steps, 0));
        }
        Release(At((dx > 0 ? 20 : -20) + dx, 0));
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, DragMovesTheContentThenInertiaGlidesAndSlows) {
    DragBy(-300, 6);
    float released = X();
    EXPECT_NEAR(released, -250 - 300, 60);  // the glide has begun in the release frame
    EXPECT_LT(scroll->velocity().x, -100);
    engine.Frame();
    // Velocity is negative while the content glides left, so a greater value later means a slower
    // glide.
    float speed1 = scroll->velocity().x;
    engine.Run(30);
    EXPECT_LT(X(), released);
    EXPECT_GT(scroll->velocity().x, speed1);  // slowing down
    engine.Run(600);
    EXPECT_EQ(scroll->velocity().x, 0);
    float rest = X();
    engine.Run(10);
    EXPECT_EQ(X(), rest);
    EXPECT_GT(rest, -1750);  // never beyond the far end for long
}

TEST_F(ScrollRectTest, StopMovementEndsTheGlideAtOnce) {
    DragBy(-300, 6);
    scroll->StopMovement();
    float at = X();
    engine.Run(10);
    EXPECT_EQ(X(), at);
}

TEST_F(ScrollRectTest, PulledPastTheStartItStretchesLessAndSpringsBack) {
    DragBy(200, 4);
    // Rubber band: 200 units of finger move the content less far.
    EXPECT_LT(scroll->horizontalNormalizedPosition(), 0);
    engine.Frame();
    float pulled = X() + 250;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 200);
    engine.Run(120);
    EXPECT_NEAR(X(), -250, 0.5f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-3);
}

TEST_F(ScrollRectTest, ClampedNeverPassesAnEnd) {
    // Set before the drag, so the pull to the right meets the start at once and x stays -250.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    DragBy(200, 4);
    engine.Run(5);
    EXPECT_FLOAT_EQ(X(), -250);
}

TEST_F(ScrollRectTest, NormalisedPositionMapsTheHiddenLength) {
    scroll->SetHorizontalNormalizedPosition(1);
    // The hidden length is 2000 - 500 = 1500, so position p puts x at -250 - 1500p: 1 gives -1750
    // and 0.5 gives -1000.
    EXPECT_FLOAT_EQ(X(), 250 - 2000);
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(X(), -1000);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
    std::vector<float> seen;
    // Added after the first two moves, so the list holds just the one call made by
    // SetNormalizedPosition, though that sets both axes.
    scroll->onValueChanged.AddListener([&](Vector2 p) { seen.push_back(p.x); });
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_EQ(seen, (std::vector<float>{0}));
    // Content shorter than the view: its pivot's end rests at the view's edge.
    content->sizeDelta = {300, 200};
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

class EventTriggerTest : public UiFixture {};

TEST_F(EventTriggerTest, EntriesFireForTheirEventsWithThePointerRecord) {
    RegisterUiTypes();
    auto asset = TemplateAsset::Load(R"({"name": "Tap", "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "EventTrigger", "fields": {"triggers": [
           {"eventID": "PointerClick",
            "callback": [{"target": "Tap/Flag", "message": "SetActive", "argument": "false"}]},
           {"eventID": "PointerDown"}]}}],
      "children": [{"name": "Flag"}]})",
                                     "Tap");
    ASSERT_TRUE(asset.ok()) << asset.error();
    GameObject& canvas = MakeCanvas();
    GameObject* tap = asset.value()->Instantiate(scene(), &canvas);
    tap->SetActive(true);
    auto* trigger = tap->GetComponent<EventTrigger>();
    ASSERT_EQ(trigger->triggers.size(), 2u);
    std::vector<Vector2> downs;
    // Index 1 is the PointerDown entry, which has no callback in the JSON. The reference cast
    // throws on any other kind of record, which fails the test.
    trigger->triggers[1].callback.AddListener(
        [&](BaseEventData& d) { downs.push_back(dynamic_cast<PointerEventData&>(d).position); });
    Tap(At(10, 0));
    EXPECT_EQ(downs, (std::vector<Vector2>{At(10, 0)}));
    EXPECT_FALSE(tap->transform().Find("Flag")->gameObject().activeSelf());
}

}  // namespace
}  // namespace engine::testing
