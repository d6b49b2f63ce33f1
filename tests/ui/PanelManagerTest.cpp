// The panel manager's own bookkeeping: weighted picks, delayed calls and their handles,
// the main-screen check, the pop-in effect, showing and closing panels.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <vector>

#include "UiWorld.h"

namespace luagame::testing {
namespace {

// Checks the panel manager through direct C++ calls and, where argument handling matters, through
// scripts. A test that needs a scene builds its own UiWorld, so delayed calls, tweens and the
// manager's flags do not carry over to the next one. Time moves on solely through Frames and
// Seconds, which is why effects are read after one of these. Random picks are judged by wide
// bounds, the other results by exact values.
TEST(PanelManagerTest, WeightedPicksFollowTheWeights) {
    UiWorld w;
    // A choice whose weight is 0 must not come up, so with all the weight on the fourth the answer
    // is 4 each time. Picks count from 1, hence a pick out of one is 1.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(w.panels->GetRandomByWidgets(0, 0, 0, 5), 4);
        ASSERT_EQ(w.panels->GetRandomByNum(1), 1);
    }
    // Slot 0 stays unused so that a pick can be its own index. Equal weights give about 1000 of
    // the 4000 draws to each choice, with a standard deviation near 27, so bounds 200 away do not
    // fail by chance in practice.
    std::array<int, 5> counts{};
    for (int i = 0; i < 4000; ++i) {
        int k = w.panels->GetRandomByWidgets(1, 1, 1, 1);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 4);
        ++counts[k];
    }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_GT(counts[k], 800) << k;
        EXPECT_LT(counts[k], 1200) << k;
    }
    // Here 600 draws over six numbers give about 100 each, with a deviation near 9; the bound of
    // 50 leaves ample room. Slot 0 catches a pick that counts from 0.
    std::array<int, 7> byNum{};
    for (int i = 0; i < 600; ++i) {
        ++byNum[w.panels->GetRandomByNum(6)];
    }
    EXPECT_EQ(byNum[0], 0);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_GT(byNum[k], 50) << k;
    }
    // A huge count from a script is answered without a list of that many keys.
    const int huge = w.panels->GetRandomByNum(std::numeric_limits<int>::max());
    // No upper bound is checked, since the count asked for is the largest int and no result can
    // exceed it.
    EXPECT_GE(huge, 1);
    // Asking for more than there are gives them all, best first.
    EXPECT_EQ(w.panels->GetDatas({7, 8}, {0, 3}, 5), (std::vector<int>{8, 7}));
}

TEST(PanelManagerTest, APickReseedsTheSharedRandomSource) {
    UiWorld w;
    // Two sources in the same state part ways once a pick reseeds one of them.
    engine::Random twin{11};
    w.panels->GetRandomByNum(3);
    int same = 0;
    for (int i = 0; i < 20; ++i) {
        // Adds 1 for each draw on which both sources agree. Had the pick left the shared source
        // alone, all 20 would agree, so a single difference is enough; the wide range makes chance
        // matches rare.
        same += w.random.RangeInt(0, 1 << 30) == twin.RangeInt(0, 1 << 30);
    }
    EXPECT_LT(same, 20);
}

// The result holds (key, value) pairs ordered by value: 9, 5, 1 puts the keys in the order 2, 1,
// 3. The function is static and takes a pointer, so it needs no world and null stands for "no
// map".
TEST(PanelManagerTest, SortByValueIsHighestFirstAndEmptyForNoMap) {
    EXPECT_TRUE(PanelManager::SortByValue(nullptr).empty());
    std::map<int, int> dict{{1, 5}, {2, 9}, {3, 1}};
    EXPECT_EQ(PanelManager::SortByValue(&dict),
              (std::vector<std::pair<int, int>>{{2, 9}, {1, 5}, {3, 1}}));
}

// Two calls share the delay of one second and one of them is stopped: the other must still run, so
// a stop goes by handle and not by due time.
TEST(PanelManagerTest, DelayedCallsRunOnceUnlessStopped) {
    UiWorld w;
    int first = 0, second = 0, third = 0;
    auto a = w.panels->StartDelayedCall(0.5f, [&] { ++first; });
    auto b = w.panels->StartDelayedCall(1.0f, [&] { ++second; });
    w.panels->StartDelayedCall(1.0f, [&] { ++third; });
    EXPECT_NE(a, b);
    w.panels->StopDelayedCall(b);
    w.Seconds(0.45);
    EXPECT_EQ(first, 0);
    // Brings the clock to 1.15 s, past both delays. `second` stays 0 because its call was stopped,
    // and nothing may be left pending.
    w.Seconds(0.7);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(w.panels->PendingDelayedCalls(), 0u);
    // Handles of finished or stopped calls, and ones never given, are ignored.
    w.panels->StopDelayedCall(a);
    w.panels->StopDelayedCall(b);
    w.panels->StopDelayedCall(0);
    w.panels->StopDelayedCall(999);
    w.panels->StartDelayedCall(0.2f, [&] { ++first; });
    w.panels->StartDelayedCall(0.3f, [&] { ++first; });
    // Both new calls are still waiting here. Half a second would be enough for either to run, so
    // `first` staying at 1 proves that both were dropped.
    w.panels->StopAllDelayedCalls();
    w.Seconds(0.5);
    EXPECT_EQ(first, 1);
}

// The same rules seen from a script, where a handle is an ordinary Lua value and a wrong one can
// be of any type. The nil case has a call of its own because ipairs ends at the first nil in a
// list.
TEST(PanelManagerTest, ScriptsStopDelayedCallsByTheirHandles) {
    UiWorld w;
    ASSERT_TRUE(w.Run(R"(
        panels = ManagerRegistry.GetManager("PanelManager")
        ran = {done = 0, stopped = 0, kept = 0}
        finished = panels:StartDelayedCall(0.1, function() ran.done = ran.done + 1 end)
        stopped = panels:StartDelayedCall(0.2, function() ran.stopped = ran.stopped + 1 end)
        kept = panels:StartDelayedCall(0.3, function() ran.kept = ran.kept + 1 end)
        assert(finished ~= stopped and stopped ~= kept)
        panels:StopDelayedCall(stopped)
    )"));
    w.Seconds(0.15);
    // The handle of a finished call, a stopped one again, and what is no handle at all are
    // ignored; the waiting call is left alone.
    ASSERT_TRUE(w.Run(R"(
        assert(ran.done == 1)
        panels:StopDelayedCall(finished)
        panels:StopDelayedCall(stopped)
        for _, nothing in ipairs({0, -1, 2.5, "x", {}}) do panels:StopDelayedCall(nothing) end
        panels:StopDelayedCall(nil)
    )"));
    // The clock reaches 0.45 s, past the 0.2 s of the stopped call and the 0.3 s of the kept one,
    // so both outcomes are settled.
    w.Seconds(0.3);
    ASSERT_TRUE(w.Run("assert(ran.done == 1 and ran.stopped == 0 and ran.kept == 1)"));
    EXPECT_EQ(w.panels->PendingDelayedCalls(), 0u);
}

// An argument of -1 leaves that axis alone. The other axis gets a sizeDelta that yields the wanted
// size whatever the anchors are. An object without a RectTransform, or nil, is passed over.
TEST(PanelManagerTest, ResizeImageSetsSizesRelativeToTheAnchorsAndKeepsMinusOne) {
    UiWorld w;
    engine::Scene& scene = w.engine.scene();
    engine::GameObject& window = scene.CreateGameObject("Window", w.uiRoot);
    auto& rect = window.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {200, 100};
    engine::GameObject& stretched = scene.CreateGameObject("Stretched", w.uiRoot);
    auto& full = stretched.AddComponent<engine::RectTransform>();
    // With anchors at the parent's corners the size is the parent's size plus sizeDelta. On the
    // 1080 x 1920 root a width of 500 therefore needs a sizeDelta of 500 - 1080 = -580, while the
    // untouched 0 in y keeps the full 1920.
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.sizeDelta = {0, 0};
    engine::GameObject& plain = scene.CreateGameObject("Plain", w.uiRoot);
    w.Frames(1);
    ASSERT_TRUE(w.Run(R"(
        local panels = ManagerRegistry.GetManager("PanelManager")
        panels:ResizeImage(GameObject.Find("Window"), -1, 300)
        panels:ResizeImage(GameObject.Find("Stretched"), 500, -1)
        panels:ResizeImage(GameObject.Find("Plain"), 10, 10)
        panels:ResizeImage(nil, 10, 10)
    )"));
    EXPECT_EQ(rect.rect().width, 200);
    EXPECT_EQ(rect.rect().height, 300);
    EXPECT_EQ(full.rect().width, 500);
    EXPECT_EQ(full.rect().height, 1920) << "the height still follows the anchors";
    EXPECT_EQ(full.sizeDelta.x, 500 - 1080);
    // The call must not add the missing component just to have something to resize.
    EXPECT_EQ(plain.GetComponent<engine::RectTransform>(), nullptr);
    w.panels->ResizeImage(&window, -1, -1);
    EXPECT_EQ(rect.sizeDelta, (engine::Vector2{200, 300}));
}

// A handle is the panel manager's own: it never stops another component's task that
// happens to carry the same number.
struct Ticker : engine::Component {
    const char* TypeName() const override { return "Ticker"; }
    int ticks = 0;
    // Runs until something stops it and counts one tick for each time it is resumed, so a stopped
    // task shows as a count that stands still.
    engine::Task Tick() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

TEST(PanelManagerTest, AHandleNeverStopsAnotherComponentsTask) {
    UiWorld w;
    auto& ticker = w.engine.scene().CreateGameObject("Ticker").AddComponent<Ticker>();
    // This id is in the same number space that the stop calls below try out; `handle` comes from
    // the panel manager instead.
    const engine::TaskId task = ticker.StartTask(ticker.Tick());
    int ran = 0;
    auto handle = w.panels->StartDelayedCall(0.1f, [&] { ++ran; });
    w.Seconds(0.2);
    ASSERT_EQ(ran, 1);
    // Every small handle, and the task's own id and its neighbours (an id is a generation
    // above a slot, so counting up to it would take billions of calls).
    std::vector<uint64_t> tried = {task - 1, task, task + 1, task & 0xffffffffu};
    for (uint64_t h = 0; h <= handle + 2; ++h) {
        tried.push_back(h);
    }
    for (uint64_t h : tried) {
        w.panels->StopDelayedCall(h);
    }
    // Exactly three more ticks in three frames mean the task survived all those stops and still
    // runs once a frame.
    const int before = ticker.ticks;
    w.Frames(3);
    EXPECT_EQ(ticker.ticks, before + 3);
}

// The answer is true when MainPanel is active, no child of the camera after the first three is
// active, and no panel is loading. The steps break one condition at a time and restore it before
// the next, so that each false has a single cause.
TEST(PanelManagerTest, MainScreenCheck) {
    UiWorld w;
    engine::Scene& scene = w.engine.scene();
    // The UI camera's first three children are never looked at.
    for (const char* name : {"Bg", "Hud", "MainPanel"}) {
        scene.CreateGameObject(name, w.guiCamera);
    }
    EXPECT_TRUE(w.panels->IsBeMainPanel());
    // The fourth child is the first one that counts. It is created inactive, so the answer changes
    // when it is shown and not when it is added.
    engine::GameObject& shop = scene.CreateGameObject("ShopPanel", w.guiCamera, false);
    EXPECT_TRUE(w.panels->IsBeMainPanel());
    shop.SetActive(true);
    EXPECT_FALSE(w.panels->IsBeMainPanel());
    shop.SetActive(false);
    // MainPanel is among the first three children, yet its own flag matters: switching it off
    // makes the answer false although no other panel is open.
    w.guiCamera->transform().Find("MainPanel")->gameObject().SetActive(false);
    EXPECT_FALSE(w.panels->IsBeMainPanel());
    w.guiCamera->transform().Find("MainPanel")->gameObject().SetActive(true);
    // Inactive in the hierarchy still counts as shown: only the own flag is read.
    w.guiCamera->transform().GetChild(0)->gameObject().SetActive(false);
    w.guiCamera->SetActive(false);
    shop.SetActive(true);
    EXPECT_FALSE(w.panels->IsBeMainPanel());
    shop.SetActive(false);
    EXPECT_TRUE(w.panels->IsBeMainPanel());
    w.panels->IsLoadPaneling = true;
    EXPECT_FALSE(w.panels->IsBeMainPanel());
}

// A scale of -2 ends at 1, while 0 is taken literally and shrinks the panel away. x and y follow
// the scale asked for; z ends at 1 in all three cases.
TEST(PanelManagerTest, OpenEffectPopsInToTheScaleAsked) {
    struct Case {
        float nScale;
        engine::Vector3 end;
    };
    for (const Case& c : {Case{-2, {1, 1, 1}}, Case{0, {0, 0, 1}}, Case{1.5f, {1.5f, 1.5f, 1}}}) {
        UiWorld w;
        engine::GameObject& panel = w.engine.scene().CreateGameObject("ShopPanel", w.uiRoot, false);
        w.panels->ShowOpenEffect(&panel, c.nScale);
        // The call itself activates the panel and sets the tiny start scale, before any frame has
        // passed.
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_EQ(panel.transform().localScale(), (engine::Vector3{0.01f, 0.01f, 0.01f}));
        // The overshoot is visible only in the middle of the effect, so the largest x is collected
        // frame by frame. With an end of 0 the curve passes below its end, which a maximum cannot
        // show, so that case skips the check.
        float peak = 0;
        for (int i = 0; i < 12; ++i) {
            w.Frames(1);
            peak = std::max(peak, panel.transform().localScale().x);
        }
        EXPECT_EQ(panel.transform().localScale(), c.end) << c.nScale;
        if (c.end.x > 0) {
            EXPECT_GT(peak, c.end.x) << "out-back overshoots";
        }
    }
}

// The second call comes while the first effect is still running. Were both left active they would
// write the same scale; one remains, and the panel ends at 1 and not at 2.
TEST(PanelManagerTest, ASecondOpenEffectCompletesTheFirst) {
    UiWorld w;
    engine::GameObject& panel = w.engine.scene().CreateGameObject("ShopPanel", w.uiRoot);
    w.panels->ShowOpenEffect(&panel, 2);
    w.Frames(3);
    w.panels->ShowOpenEffect(&panel, 1);
    EXPECT_EQ(w.tweens.ActiveCount(panel.transform()), 1);
    w.Seconds(0.3);
    EXPECT_EQ(panel.transform().localScale(), (engine::Vector3{1, 1, 1}));
    w.panels->ShowOpenEffect(nullptr, 1);
}

// SetShowGUI does nothing until the manager has found the UI root, which happens here inside
// ClosePanel. After that it can also switch the root back on while the root is inactive.
TEST(PanelManagerTest, ShowGuiOnlyOnceTheUiRootWasLookedUp) {
    UiWorld w;
    w.panels->SetShowGUI(false);
    EXPECT_TRUE(w.uiRoot->activeSelf());
    w.engine.scene().CreateGameObject("ShopPanel", w.uiRoot);
    w.panels->ClosePanel("Shop");  // looks the UI root up
    w.panels->SetShowGUI(false);
    EXPECT_FALSE(w.uiRoot->activeSelf());
    w.panels->SetShowGUI(true);
    EXPECT_TRUE(w.uiRoot->activeSelf());
}

// The name is completed with "Panel": closing "Shop" removes ShopPanel and leaves the object
// called exactly Shop. A name without a panel is ignored. The destruction is deferred, so a frame
// has to pass before the lookup.
TEST(PanelManagerTest, ClosePanelDestroysTheNamedPanelAtTheEndOfTheFrame) {
    UiWorld w;
    engine::Scene& scene = w.engine.scene();
    scene.CreateGameObject("Shop", w.uiRoot);
    scene.CreateGameObject("ShopPanel", w.uiRoot);
    w.panels->ClosePanel("Shop");
    w.panels->ClosePanel("Nothing");
    w.Frames(1);
    EXPECT_EQ(w.uiRoot->transform().Find("ShopPanel"), nullptr);
    EXPECT_NE(w.uiRoot->transform().Find("Shop"), nullptr);
}

}  // namespace
}  // namespace luagame::testing
