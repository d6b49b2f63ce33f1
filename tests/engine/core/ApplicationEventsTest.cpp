// Pause and focus reported by the platform reach every enabled component on an active
// object, once per change, in scene order.

#include "engine/core/ApplicationEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"

namespace engine {
namespace {

// Writes its name and the new state to a log shared between instances, so one list shows both who
// was told and in which order. onPause, if set, runs after the entry is written and lets a test
// change the scene in the middle of a delivery.
struct Heard : Component {
    Heard(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    const char* TypeName() const override { return "Heard"; }
    void OnApplicationPause(bool paused) override {
        log.push_back(name + (paused ? " paused" : " resumed"));
        if (onPause) {
            onPause();
        }
    }
    void OnApplicationFocus(bool focused) override {
        log.push_back(name + (focused ? " focused" : " unfocused"));
    }
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onPause;
};

TEST(ApplicationEventsTest, ChangesReachActiveEnabledComponentsOnce) {
    Engine engine;
    Scene& scene = engine.scene();
    std::vector<std::string> log;
    GameObject& a = scene.CreateGameObject("A");
    Heard& first = a.AddComponent<Heard>(log, "a");
    GameObject& child = scene.CreateGameObject("Child", &a);
    child.AddComponent<Heard>(log, "child");
    GameObject& off = scene.CreateGameObject("Off");
    off.AddComponent<Heard>(log, "inactive");
    scene.CreateGameObject("UnderOff", &off).AddComponent<Heard>(log, "under inactive");
    // Switched off after its child was added: UnderOff keeps its own active flag but must stay
    // silent because its parent is inactive.
    off.SetActive(false);
    scene.CreateGameObject("Disabled").AddComponent<Heard>(log, "disabled").SetEnabled(false);
    GameObject& last = scene.CreateGameObject("Last");
    last.AddComponent<Heard>(log, "last");
    engine.Frame();

    ApplicationEvents& app = engine.application();
    EXPECT_FALSE(app.paused());
    EXPECT_TRUE(app.focused());
    app.SetFocused(true);  // already focused: nothing
    app.SetFocused(false);
    app.SetPaused(true);
    app.SetPaused(true);
    // Four calls give six entries: only two of the calls changed a state, and each of those
    // reached a, child and last.
    EXPECT_EQ(log, (std::vector<std::string>{"a unfocused", "child unfocused", "last unfocused",
                                             "a paused", "child paused", "last paused"}));
    EXPECT_TRUE(app.paused());
    EXPECT_FALSE(app.focused());

    // A handler that destroys a later object: that one hears nothing.
    log.clear();
    // a comes first in scene order, so last is destroyed while the same event is still being
    // delivered. The delivery therefore has to notice that a later target has gone before calling
    // it.
    first.onPause = [&] { scene.DestroyImmediate(last); };
    app.SetPaused(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a resumed", "child resumed"}));
}

}  // namespace
}  // namespace engine
