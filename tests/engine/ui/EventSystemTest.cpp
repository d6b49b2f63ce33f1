/*
 * Drives the UI event system with queued pointer input and checks which object receives which
 * events, and in what order. A press, move or release from the fixture queues one pointer event
 * and runs one frame, so each step is dispatched before the next is queued. Recorders added to
 * chosen boxes append to one shared log, which the tests compare whole or count in. The hit test
 * is also asked directly, after a refresh, to check draw order, groups and filters. Later tests
 * destroy objects from inside click handlers or between frames and check that the remaining
 * objects still get their events.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

using Log = std::vector<std::string>;

// Lets the pointer through wherever x is left of `edge` (screen pixels).
class LeftPartTransparent : public Component, public RaycastFilter {
public:
    const char* TypeName() const override { return "LeftPartTransparent"; }
    bool WantsUpdate() const override { return false; }
    // A point exactly on the edge is kept: with edge at 540 the screen centre, At(0, 0), is hit;
    // with 600 it is let through.
    bool IsRaycastLocationValid(Vector2 p) const override { return p.x >= edge; }
    float edge = 540;
};

class EventSystemTest : public UiFixture {};

TEST_F(EventSystemTest, PressAndReleaseOnOneObjectIsAClick) {
    GameObject& canvas = MakeCanvas();
    Record(Box(canvas, "Box", 0, 0));
    Tap(At(10, 10));
    EXPECT_EQ(log, (Log{"Box:Enter", "Box:Select", "Box:Down", "Box:Up", "Box:Click"}));

    log.clear();
    // The pointer is still over the box and the box is still selected, so this press logs neither
    // Enter nor Select.
    Press(At(0, 0));
    Release(At(300, 0));  // released elsewhere: no click, and the pointer has left
    EXPECT_EQ(log, (Log{"Box:Down", "Box:Exit", "Box:Up"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheFirstHandlerAndEnterReachesEachParent) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = Box(canvas, "Panel", 0, 0, 400, 400);
    Record(panel);
    GameObject& icon = Box(panel, "Icon", 0, 0, 50, 50);  // no handler of its own
    Tap(At(0, 0));
    EXPECT_EQ(log, (Log{"Panel:Enter", "Panel:Select", "Panel:Down", "Panel:Up", "Panel:Click"}));
    // The record names the object under the pointer, not the one handling it.
    auto* recorder = panel.GetComponent<EventRecorder>();
    EXPECT_EQ(recorder->last.pointerCurrentRaycast.gameObject.Get(), &icon);
    EXPECT_EQ(recorder->last.rawPointerPress.Get(), &icon);
    EXPECT_EQ(recorder->last.pointerPress.Get(), &panel);
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndThenNeverClicks) {
    GameObject& canvas = MakeCanvas();
    Record(Box(canvas, "Card", 0, 0, 200, 200));
    auto* target = &Box(canvas, "Target", 400, 0, 200, 200);
    Record(*target);

    Press(At(0, 0));
    MoveTo(At(6, 6));  // 8.5 pixels: under the default threshold of 10
    EXPECT_EQ(std::count(log.begin(), log.end(), "Card:BeginDrag"), 0);
    // The distance counts from the press, not from the last position: (8, 8) is only 2.8 pixels
    // from (6, 6).
    MoveTo(At(8, 8));  // 11.3 pixels
    MoveTo(At(400, 0));
    Release(At(400, 0));
    // Drag events keep going to Card while the pointer is over Target, which gets just the Enter
    // and the Drop. Drop comes before EndDrag, and no Click follows.
    EXPECT_EQ(log, (Log{"Card:Enter", "Card:Select", "Card:Down", "Card:BeginDrag", "Card:Drag",
                        "Card:Exit", "Target:Enter", "Card:Drag", "Card:Up", "Target:Drop",
                        "Card:EndDrag"}));
    auto* card = canvas.transform().Find("Card")->gameObject().GetComponent<EventRecorder>();
    // The recorder's copy dates from its last event, EndDrag, and still holds the point where the
    // press began.
    EXPECT_EQ(card->last.pressPosition, At(0, 0));
    EXPECT_EQ(card->last.pointerDrag.Get(), &card->gameObject());

    // A press moved less than the threshold is still a click.
    log.clear();
    // The pointer is already over Target, so no Enter is logged, and Card now loses the selection
    // it kept through the drag. The move that follows is 7.1 pixels, below the threshold.
    Press(At(400, 0));
    MoveTo(At(405, 5));
    Release(At(405, 5));
    EXPECT_EQ(log,
              (Log{"Card:Deselect", "Target:Select", "Target:Down", "Target:Up", "Target:Click"}));
}

TEST_F(EventSystemTest, HitsFollowDrawingOrderGroupsAndFilters) {
    GameObject& canvas = MakeCanvas();
    GameObject& under = Box(canvas, "Under", 0, 0, 400, 400);
    Record(under);
    GameObject& over = Box(canvas, "Over", 0, 0, 400, 400);  // later sibling: on top
    Record(over);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* hit;
    };
    // Every case ray-casts the screen centre, x = 540, where both boxes overlap, so the expected
    // name tells whether Over still takes the hit.
    const Case cases[] = {
        {"the later sibling is in front", [] {}, "Over"},
        {"not a ray-cast target", [&] { over.GetComponent<Image>()->raycastTarget = false; },
         "Under"},
        {"a group that does not block",
         [&] { over.AddComponent<CanvasGroup>().blocksRaycasts = false; }, "Under"},
        {"a filter that lets this point through",
         [&] { over.AddComponent<LeftPartTransparent>().edge = 600; }, "Under"},
        {"a filter on a parent that lets it through",
         [&] {
             // The holder has no graphic and cannot be hit itself; it only puts a filter above
             // Over. As 540 is less than 600, the filter rejects the point for its child too, and
             // the hit falls to Under.
             GameObject& holder = scene().CreateGameObject("Holder", &canvas);
             holder.AddComponent<RectTransform>().sizeDelta = {1080, 1920};
             holder.AddComponent<LeftPartTransparent>().edge = 600;
             over.transform().SetParent(&holder.transform(), false);
         },
         "Under"},
        {"a filter that keeps this point",
         [&] { over.AddComponent<LeftPartTransparent>().edge = 100; }, "Over"},
        {"the image disabled", [&] { over.GetComponent<Image>()->SetEnabled(false); }, "Under"},
        {"the object inactive", [&] { over.SetActive(false); }, "Under"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // No frame runs in this loop, so the draw list is brought up to date by hand before the
        // ray casts read it.
        ui.Refresh();
        RaycastResult hit = ui.Raycast(At(0, 0));
        ASSERT_TRUE(hit.isValid());
        EXPECT_EQ(hit.gameObject->name(), c.hit);
        std::vector<RaycastResult> all;
        ui.RaycastAll(At(0, 0), all);
        EXPECT_EQ(all.front().gameObject.Get(), hit.gameObject.Get());
        // Undo for the next case.
        over.transform().SetParent(&canvas.transform(), false);
        // All cases share the same Over, so a filter or group left on it would decide the next
        // case as well.
        for (auto* f : over.GetComponents<LeftPartTransparent>()) {
            scene().DestroyImmediate(*f);
        }
        for (auto* g : over.GetComponents<CanvasGroup>()) {
            scene().DestroyImmediate(*g);
        }
        over.GetComponent<Image>()->raycastTarget = true;
        over.GetComponent<Image>()->SetEnabled(true);
        over.SetActive(true);
    }
    // 300 is past the boxes' half width of 200, and neither the canvas nor the holder has a
    // graphic to hit.
    EXPECT_FALSE(ui.Raycast(At(300, 0)).isValid());
}

TEST_F(EventSystemTest, ButtonClicksRunPersistentThenRunTimeListenersWhileInteractable) {
    GameObject& canvas = MakeCanvas();
    GameObject& box = Box(canvas, "Ok", 0, 0);
    GameObject& toHide = scene().CreateGameObject("ToHide", &canvas);
    auto& button = box.AddComponent<Button>();
    // A persistent call is data rather than code: a receiver, a method name and its argument as
    // text.
    button.onClick.persistentCalls.push_back({&toHide, "SetActive", "false"});
    int clicks = 0;
    bool hiddenFirst = false;
    // The listener looks at toHide while it runs, so hiddenFirst becomes true only if the
    // persistent call came before it.
    button.onClick.AddListener([&] {
        ++clicks;
        hiddenFirst = !toHide.activeSelf();
    });
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(hiddenFirst);

    button.interactable = false;
    Tap(At(0, 0));
    button.interactable = true;
    // This group sits on the canvas, above the button, so the second blocked tap shows that an
    // ancestor's group counts as much as the button's own flag.
    auto& group = canvas.AddComponent<CanvasGroup>();
    group.interactable = false;
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
    group.interactable = true;

    button.onClick.RemoveAllListeners();
    // Shown again, so that finding it hidden after the tap proves the persistent call ran once
    // more.
    toHide.SetActive(true);
    Tap(At(0, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(toHide.activeSelf());  // the persistent call stays
}

TEST_F(EventSystemTest, AHandlerDestroyingObjectsMidEventLeavesTheRestWorking) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = Box(canvas, "Panel", 0, 0, 400, 400);
    GameObject& close = Box(panel, "Close", 0, 0);
    // Close is a child of Panel, so this listener destroys the very button whose click is being
    // delivered.
    close.AddComponent<Button>().onClick.AddListener([&] { scene().DestroyImmediate(panel); });
    Record(close);
    GameObject& other = Box(canvas, "Other", 300, 0);
    Record(other);
    Press(At(0, 0));
    // Two releases and a press in one frame: the later ones hit test without the panel.
    engine.input().QueuePointer({0, PointerEvent::Phase::Up, At(0, 0)});
    engine.input().QueuePointer({0, PointerEvent::Phase::Down, At(300, 0)});
    engine.input().QueuePointer({0, PointerEvent::Phase::Up, At(300, 0)});
    // The events were queued directly because Press and Release would each run a frame; this
    // single frame handles all three.
    engine.Frame();
    EXPECT_EQ(scene().Find("Panel"), nullptr);
    EXPECT_EQ(log.back(), "Other:Click");
}

// A persistent call whose receiver destroys the button's own object at once: the run-time
// listeners still run (from the copy taken before), and nothing reads the destroyed event.
class DestroysOnMessage : public Component, public MessageReceiver {
public:
    const char* TypeName() const override { return "DestroysOnMessage"; }
    bool WantsUpdate() const override { return false; }
    GameObject* victim = nullptr;
    bool ReceiveMessage(std::string_view message, std::string_view) override {
        // Any other message, or Close before a victim is set, destroys nothing and returns false.
        if (message != "Close" || !victim) {
            return false;
        }
        gameObject().scene().DestroyImmediate(*victim);
        return true;
    }
};

TEST_F(EventSystemTest, APersistentCallDestroyingTheButtonStillRunsTheListenersTakenBefore) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = Box(canvas, "Panel", 0, 0, 400, 400);
    GameObject& close = Box(panel, "Close", 0, 0);
    GameObject& closer = scene().CreateGameObject("Closer", &canvas);
    // Closer sits beside the panel, not inside it, so the receiver outlives the destruction it
    // causes while ReceiveMessage is still running.
    closer.AddComponent<DestroysOnMessage>().victim = &panel;
    auto& button = close.AddComponent<Button>();
    button.onClick.persistentCalls.push_back({&closer, "Close", ""});
    int heard = 0;
    button.onClick.AddListener([&] { ++heard; });
    Tap(At(0, 0));
    EXPECT_EQ(scene().Find("Panel"), nullptr);
    EXPECT_EQ(heard, 1);
}

// Destroy takes effect after the frame's canvas pass, so the next frame's first event
// meets a pass that still lists the panel.
TEST_F(EventSystemTest, APanelDestroyedAtTheEndOfAFrameIsNotHitInTheNext) {
    GameObject& canvas = MakeCanvas();
    GameObject& below = Box(canvas, "Below", 0, 0, 400, 400);
    Record(below);
    GameObject& panel = Box(canvas, "Panel", 0, 0, 400, 400);
    Record(panel);
    Box(panel, "Child", 0, 0);
    // Runs a pass with the panel in place, so that it has been listed before it is destroyed.
    engine.Frame();
    scene().Destroy(panel);
    engine.Frame();
    ASSERT_EQ(scene().Find("Panel"), nullptr);
    Tap(At(0, 0));
    // The panel covered Below completely, so a stale hit on it or on its child would keep Below's
    // events out of the log.
    EXPECT_EQ(log, (std::vector<std::string>{"Below:Enter", "Below:Select", "Below:Down",
                                             "Below:Up", "Below:Click"}));
}

TEST_F(EventSystemTest, TwoPointersKeepTheirOwnPresses) {
    GameObject& canvas = MakeCanvas();
    Record(Box(canvas, "Left", -300, 0));
    Record(Box(canvas, "Right", 300, 0));
    // Both pointers are held at once and released in reverse order, so one press record shared
    // between them would lose a click.
    Press(At(-300, 0), 1);
    Press(At(300, 0), 2);
    Release(At(300, 0), 2);
    Release(At(-300, 0), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Left:Click"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Right:Click"), 1);
    // Pointer 1 has been released but has not moved away from Left, so it still counts as over an
    // object.
    EXPECT_TRUE(ui.eventSystem().IsPointerOverGameObject(1));
}

}  // namespace
}  // namespace engine::testing
