/*
 * Steps an Engine frame by frame and checks the order of its phases, its clocks and its fixed
 * steps, and what happens when a frame's work throws, interrupts it or changes its hooks.
 * Components, a task and hooks append words to one shared vector, so the order of the words is the
 * order of execution. A default frame lasts 1/60 s, and the expected step counts follow from that.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace engine {
namespace {

// Writes the name of each callback to the vector. The pointer has no initial value, so it must be
// set after AddComponent and before the first frame.
struct Journal : Component {
    std::vector<std::string>* out;
    const char* TypeName() const override { return "Journal"; }
    void FixedUpdate() override { out->push_back("FixedUpdate"); }
    void Start() override { out->push_back("Start"); }
    void Update() override { out->push_back("Update"); }
    void LateUpdate() override { out->push_back("LateUpdate"); }
};

// The coroutine keeps a reference to the vector across its suspensions, so the vector must outlive
// the task.
Task Tasks(std::vector<std::string>& out) {
    co_await NextFrame{};
    out.push_back("task");
    co_await EndOfFrame{};
    out.push_back("endOfFrame");
}

// Shows when a destroyed object is really torn down, as opposed to when Destroy was called.
struct Dying : Component {
    std::vector<std::string>* out;
    const char* TypeName() const override { return "Dying"; }
    void OnDestroy() override { out->push_back("destroy"); }
};

TEST(EngineTest, FrameRunsPhasesInFixedOrder) {
    std::vector<std::string> out;
    Engine engine;  // 1/60 s frames, 0.02 s fixed step
    GameObject& o = engine.scene().CreateGameObject("J");
    auto& j = o.AddComponent<Journal>();
    j.out = &out;
    j.StartTask(Tasks(out));
    engine.AddHook(FramePhase::FixedStep, [&] { out.push_back("physics"); });
    engine.AddHook(FramePhase::Events, [&] { out.push_back("events"); });
    engine.AddHook(FramePhase::Tweens, [&] { out.push_back("tweens"); });
    engine.AddHook(FramePhase::Animation, [&] { out.push_back("animation"); });
    engine.AddHook(FramePhase::Render, [&] { out.push_back("render"); });
    GameObject& doomed = engine.scene().CreateGameObject("D");
    doomed.AddComponent<Dying>().out = &out;
    // Destroy only marks the object here: its OnDestroy runs at the very end of the next frame,
    // after the render hook and the end-of-frame task.
    engine.scene().Destroy(doomed);

    engine.Frame();  // 1/60 s: no fixed step is due yet
    EXPECT_EQ(out,
              (std::vector<std::string>{"events", "Start", "Update", "task", "tweens", "animation",
                                        "LateUpdate", "render", "endOfFrame", "destroy"}));
    out.clear();
    engine.Frame();  // 2/60 s: one fixed step (0.02) is due
    // Time left over from the first frame counts: 0.0167 s alone is below 0.02, but two frames
    // make 0.0333. The step runs before the other phases.
    EXPECT_EQ(out.front(), "FixedUpdate");
    EXPECT_EQ(out[1], "physics");
}

TEST(EngineTest, TimeAdvancesScaledAndUnscaled) {
    Engine engine;
    engine.Run(60);
    EXPECT_NEAR(engine.time().time, 1.0, 1e-6);
    EXPECT_EQ(engine.time().frameCount, 60);
    EXPECT_NEAR(engine.time().deltaTime, 1.0 / 60, 1e-6);
    // A scale of zero stops the game time at 1 s, while the unscaled and real-time clocks go on to
    // 2 s. The length of a fixed step isn't scaled.
    engine.time().timeScale = 0;
    engine.Run(60);
    EXPECT_NEAR(engine.time().time, 1.0, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime, 2.0, 1e-6);
    EXPECT_NEAR(engine.time().realtimeSinceStartup, 2.0, 1e-6);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.02f);
}

TEST(EngineTest, FixedStepsAccumulate) {
    Engine engine;
    int steps = 0;
    engine.AddHook(FramePhase::FixedStep, [&] { ++steps; });
    engine.Run(60);  // one second
    // 1 s / 0.02 s = 50. A single frame is shorter than a step, so this holds only if the
    // remainder is carried from frame to frame.
    EXPECT_EQ(steps, 50);
}

// A large time scale or a tiny step once made one frame run for ever.
TEST(EngineTest, OneFrameRunsAtMostItsCapOfFixedStepsAndDropsTheRest) {
    Engine engine;
    int steps = 0;
    engine.AddHook(FramePhase::FixedStep, [&] { ++steps; });
    // The frame would be worth about 1.7e28 s, far more steps than could ever finish, so the cap
    // has to end the loop.
    engine.time().timeScale = 1e30f;
    engine.Frame();
    EXPECT_EQ(steps, engine.time().maximumFixedStepsPerFrame);
    engine.time().timeScale = 1;
    steps = 0;
    engine.Run(60);
    EXPECT_EQ(steps, 50) << "the dropped time is not made up later";
    // The same overload from the other side: an ordinary frame divided by a tiny step.
    engine.time().fixedDeltaTime = 1e-30f;
    steps = 0;
    engine.Frame();
    EXPECT_EQ(steps, engine.time().maximumFixedStepsPerFrame);
}

// Update throws but LateUpdate records, which shows that a failure ends just the one callback and
// not the component's later ones.
struct Throwing : Component {
    std::vector<std::string>* out;
    const char* TypeName() const override { return "Throwing"; }
    void Update() override { throw std::bad_alloc(); }
    void LateUpdate() override { out->push_back("LateUpdate"); }
};

// Whatever a frame's work throws is logged and skipped; the frame and the game go on.
TEST(EngineTest, NothingThrownByAFramesWorkEscapesTheFrame) {
    std::vector<std::string> out;
    Engine engine;
    GameObject& o = engine.scene().CreateGameObject("T");
    o.AddComponent<Throwing>().out = &out;
    // This throws in an early phase, so the render entries below prove that later phases still
    // run.
    engine.AddHook(FramePhase::Events, [] { throw std::length_error("read of size -1"); });
    engine.AddHook(FramePhase::Render, [&] { out.push_back("render"); });
    CapturedLog log;
    ASSERT_NO_THROW(engine.Run(2));
    // Both frames give the same entries: the component isn't switched off after its first failure.
    EXPECT_EQ(out, (std::vector<std::string>{"LateUpdate", "render", "LateUpdate", "render"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "frame 1: a frame hook failed: read of size -1"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "frame 1: Update failed: std::bad_alloc"));
}

TEST(EngineTest, AnInterruptedFrameSkipsTheRestOfItsWork) {
    std::vector<std::string> out;
    Engine engine;
    GameObject& o = engine.scene().CreateGameObject("J");
    o.AddComponent<Journal>().out = &out;
    engine.Frame();  // Start runs; fixed updates begin after it
    out.clear();
    // 100/60 s is about 1.67 s, worth some 83 steps, so the interrupt and not a lack of time ends
    // the stepping at three.
    engine.time().timeScale = 100;
    int steps = 0;
    engine.AddHook(FramePhase::FixedStep, [&] {
        if (++steps == 3) {
            engine.Interrupt();
        }
    });
    engine.Frame();
    EXPECT_EQ(steps, 3);
    // FixedUpdate runs before the hook of the same step, so the third one is still recorded.
    // Update and LateUpdate are skipped.
    EXPECT_EQ(out, (std::vector<std::string>{"FixedUpdate", "FixedUpdate", "FixedUpdate"}));
}

// Hooks run in place, not from a copy: one removed by an earlier hook of its phase does
// not run, one added runs from the next time its phase runs, and a hook may remove
// itself.
TEST(EngineTest, HooksAddedOrRemovedByHooks) {
    Engine engine;
    std::vector<std::string> out;
    // The ids are captured by reference because AddHook returns them only after the lambda has
    // been made.
    Engine::HookId victim = 0;
    Engine::HookId self = 0;
    bool added = false;
    self = engine.AddHook(FramePhase::Events, [&] {
        out.push_back("once");
        engine.RemoveHook(self);
    });
    engine.AddHook(FramePhase::Events, [&] {
        out.push_back("meddler");
        // This runs again in the second frame, when the victim is already gone, so removing an old
        // id must do no harm.
        engine.RemoveHook(victim);
        if (!added) {
            added = true;
            engine.AddHook(FramePhase::Events, [&] { out.push_back("added"); });
            // Render comes after Events, so this hook already runs in the current frame, while the
            // Events hook added above it waits for the next one.
            engine.AddHook(FramePhase::Render, [&] { out.push_back("render"); });
        }
    });
    // Added after the meddler, so it is still waiting its turn when it is removed.
    victim = engine.AddHook(FramePhase::Events, [&] { out.push_back("victim"); });
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"once", "meddler", "render"}));
    out.clear();
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"meddler", "added", "render"}));
}

}  // namespace
}  // namespace engine
