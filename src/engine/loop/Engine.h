#pragma once
// One running game: the scene, time, input and the frame loop that drives them in a
// fixed order:
//   fixed steps (0.02 s each, accumulated; physics and trigger callbacks) -> input and
//   UI events -> Start -> Update -> resumed tasks -> tweens -> animation -> LateUpdate ->
//   render -> end-of-frame tasks -> pending destroys.
// Subsystems that are not part of the core (physics, UI events, network completions,
// tweens, animation, render) attach to their phase with AddHook.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ApplicationEvents.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"

namespace engine {

enum class FramePhase {
    FixedStep,  // after each FixedUpdate pass: physics step and trigger callbacks
    Events,     // input and UI events, network completions
    Tweens,
    Animation,
    Render,
};

class Engine {
public:
    // Headless by default: a fixed 1/60 s frame.
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<FixedClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *scene_; }
    Time& time() { return scene_->time(); }
    const Time& time() const { return scene_->time(); }
    Input& input() { return input_; }
    TaskScheduler& tasks() { return scene_->tasks(); }
    // Pause and focus as the platform reports them, delivered to the components.
    ApplicationEvents& application() { return *application_; }

    using Hook = std::function<void()>;
    using HookId = uint64_t;
    // A hook may add or remove hooks, itself included: one added runs from the next
    // time its phase runs, one removed runs no more.
    HookId AddHook(FramePhase phase, Hook hook);
    void RemoveHook(HookId id);

    // Runs one frame in the order above. An exception from any piece of work (a hook, a
    // component pass, a task) is logged and that piece skipped: nothing escapes a frame.
    void Frame();
    // Runs frames until `frames` have run or `stop` answers true (checked after each).
    void Run(int64_t frames, const std::function<bool()>& stop = {});

    // Safe from a signal handler or another thread: the current frame skips the rest of
    // its work (between fixed steps, hooks and passes) and every later frame does too.
    void Interrupt() { interrupted_.store(true, std::memory_order_relaxed); }
    bool interrupted() const { return interrupted_.load(std::memory_order_relaxed); }

    // Target frame rate and sleep settings; the desktop front end honours them.
    int targetFrameRate = -1;
    bool neverSleep = false;

private:
    void RunHooks(FramePhase phase);
    template <class Work>
    void Guarded(const char* work, Work&& run);

    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<ApplicationEvents> application_;
    Input input_;
    double fixed_accumulator_ = 0;
    struct HookEntry {
        HookId id;  // 0 once removed while hooks ran
        Hook hook;
    };
    // One list per phase, run in place (no copy per frame): while hooks run, additions
    // wait in added_ and removals only clear the id, so no running hook moves or dies.
    std::vector<std::vector<HookEntry>> hooks_;
    std::vector<std::pair<FramePhase, HookEntry>> added_;
    int running_hooks_ = 0;
    bool removed_while_running_ = false;
    HookId next_hook_ = 1;
    std::atomic<bool> interrupted_{false};
};

}  // namespace engine
