// The loading screen's frame loop and progress, and the scene roots' camera choices.

#include <gtest/gtest.h>

#include "app/LoadingComponent.h"
#include "base/DefultObjectManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/loop/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace luagame {
namespace {

// Members are initialised in declaration order: the engine has to exist before the root, and the
// root before its component. The component is added while the root still has no children, because
// the constructor body creates them afterwards.
struct LoadingScreen {
    engine::Engine engine;
    engine::GameObject& root = engine.scene().CreateGameObject("LoadingRoot");
    engine::GameObject* frames[3];
    LoadingComponent& loading = root.AddComponent<LoadingComponent>();

    LoadingScreen() {
        engine.scene().CreateGameObject("TextProgress", &root).AddComponent<engine::Text>();
        engine.scene().CreateGameObject("ImgProgress", &root).AddComponent<engine::Image>();
        auto& animation = engine.scene().CreateGameObject("LoadAnimation", &root);
        // The frame objects are named "1", "2" and "3" and start inactive, so a frame that shows
        // was switched on by the component or the test.
        for (int k = 0; k < 3; ++k) {
            frames[k] = &engine.scene().CreateGameObject(std::to_string(k + 1), &animation, false);
        }
    }
    // Which frames show, as "1--", "-2-" ...
    std::string Shown() const {
        // Reads each frame's own flag, so the result does not depend on whether the root above is
        // active.
        std::string shown;
        for (int k = 0; k < 3; ++k) {
            shown += frames[k]->activeSelf() ? char('1' + k) : '-';
        }
        return shown;
    }
    void RunSeconds(double seconds) {
        // Counts a frame as 1/60 second. Adding 0.5 rounds to the nearest count, so 0.3 seconds
        // gives 18 frames even if the product falls just below 18.
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine.Frame();
        }
    }
};

TEST(LoadingComponentTest, FramesCycleEveryPointThreeSecondsUntilStopped) {
    LoadingScreen s;
    s.frames[2]->SetActive(true);  // "3" keeps its state until the first step
    s.loading.PlayAnimation();
    // Playing shows the first frame at once but hides nothing yet, hence "1-3" and not "1--".
    EXPECT_EQ(s.Shown(), "1-3");
    s.RunSeconds(0.25);
    EXPECT_EQ(s.Shown(), "1-3");
    // Brings the total to 0.35 seconds, just past the first step at 0.3. The later checks fall at
    // 0.65, 0.95 and 1.25, each about 0.05 after a step, so rounding of frame times cannot tip a
    // result.
    s.RunSeconds(0.1);
    EXPECT_EQ(s.Shown(), "-2-");
    s.RunSeconds(0.3);
    EXPECT_EQ(s.Shown(), "--3");
    s.RunSeconds(0.3);
    // The cycle wraps from the third frame back to the first.
    EXPECT_EQ(s.Shown(), "1--");
    s.RunSeconds(0.3);
    EXPECT_EQ(s.Shown(), "-2-");
    s.loading.StopAnimation();
    // One second spans more than three steps, so a task left running would have changed the
    // picture.
    s.RunSeconds(1.0);
    EXPECT_EQ(s.Shown(), "-2-");
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 0u);
}

TEST(LoadingComponentTest, InactiveScreenStartsNothingAndTwoPlaysAreBothStopped) {
    LoadingScreen s;
    s.root.SetActive(false);
    s.loading.PlayAnimation();
    // Not even the first frame is switched on when the screen is inactive.
    EXPECT_EQ(s.Shown(), "---");
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 0u);

    // Makes the screen active again, which lets the next PlayAnimation start a task.
    s.loading.ShowLoading();
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 0u);  // showing does not animate
    s.loading.PlayAnimation();
    s.RunSeconds(0.1);
    s.loading.PlayAnimation();
    // A second play adds its own task beside the first instead of replacing it, so stopping has to
    // end both.
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 2u);
    s.RunSeconds(1.0);
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 2u);
    s.loading.StopAnimation();
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 0u);

    s.loading.PlayAnimation();
    // Closing without a stop first must hide the root and also end the running animation.
    s.loading.CloseLoading();
    EXPECT_FALSE(s.root.activeSelf());
    EXPECT_EQ(s.engine.tasks().CountOf(s.loading.Id()), 0u);
}

TEST(LoadingComponentTest, ProgressTextAndBar) {
    LoadingScreen s;
    std::vector<std::string> changes;
    auto* text = s.root.transform().Find("TextProgress")->gameObject().GetComponent<engine::Text>();
    // Records each change notification. Setting the same text twice must notify once, so three
    // calls leave two entries.
    text->onTextChanged = [&](const std::string& t) { changes.push_back(t); };
    s.loading.SetProgress("Unpacking: 1/4");
    s.loading.SetProgress("Unpacking: 1/4");
    s.loading.SetProgress("Unpacking: 2/4");
    EXPECT_EQ(changes, (std::vector<std::string>{"Unpacking: 1/4", "Unpacking: 2/4"}));
    auto* bar = s.root.transform().Find("ImgProgress")->gameObject().GetComponent<engine::Image>();
    s.loading.SetProgressImg(1, 4);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f);
    s.loading.SetProgressImg(3, 0);  // not positive: unchanged
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f);
}

TEST(DefultObjectManagerTest, CameraAndListenerChoice) {
    engine::Engine engine;
    // Keeps the preferences in memory, so the test leaves no file behind.
    engine::Prefs prefs(":memory:");
    auto& scene = engine.scene();
    auto& holder = scene.CreateGameObject("Roots");
    auto& roots = holder.AddComponent<DefultObjectManager>(prefs, engine.input());
    auto& uiParent = scene.CreateGameObject("UIRoot", &holder);
    auto& gui = scene.CreateGameObject("GuiCamera", &uiParent);
    auto& world = scene.CreateGameObject("MainCamera", &holder);
    auto& guiListener = gui.AddComponent<engine::AudioListener>();
    auto& worldListener = world.AddComponent<engine::AudioListener>();
    roots.GuiCameraGameObject = &gui;
    roots.GoMainCamera = &world;
    EXPECT_EQ(DefultObjectManager::getInstance(), &roots);

    uiParent.SetActive(false);  // own flag still set
    // The choice reads the GUI camera's own flag, not whether its parents are active, so hiding
    // the UI root does not switch cameras.
    EXPECT_EQ(roots.GetUseCamera(), &gui);
    gui.SetActive(false);
    EXPECT_EQ(roots.GetUseCamera(), &world);

    struct Case {
        bool guiActive, worldActive, guiHears;
    };
    // In these four rows guiHears equals worldActive, so the GUI camera's own flag makes no
    // difference. With the GUI camera on and the world camera off, for example, it is the world
    // listener that is enabled.
    for (Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, true},
                   Case{false, false, false}}) {
        gui.SetActive(c.guiActive);
        world.SetActive(c.worldActive);
        roots.UpdateAudioListn();
        EXPECT_EQ(guiListener.enabled(), c.guiHears);
        // The two listeners are checked as opposites: exactly one is enabled after each update.
        EXPECT_EQ(worldListener.enabled(), !c.guiHears);
    }
}

}  // namespace
}  // namespace luagame
