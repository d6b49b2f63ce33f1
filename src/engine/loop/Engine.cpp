#include "engine/loop/Engine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      scene_(std::make_unique<Scene>()),
      application_(std::make_unique<ApplicationEvents>(*scene_)) {}

Engine::~Engine() {
    // Objects go before the hooks and services their destroy hooks may still use.
    scene_.reset();
}

Engine::HookId Engine::AddHook(FramePhase phase, Hook hook) {
    HookId id = next_hook_++;
    hooks_.push_back({id, phase, std::make_shared<const Hook>(std::move(hook))});
    return id;
}

void Engine::RemoveHook(HookId id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(),
                                [id](const HookEntry& h) { return h.id == id; }),
                 hooks_.end());
}

template <class Work>
void Engine::Guarded(const char* work, Work&& run) {
    // Nothing a frame runs may end the game: the failed piece of work is logged and
    // skipped, and the frame goes on with the next.
    try {
        run();
    } catch (const std::exception& error) {
        Log::Error("frame " + std::to_string(time().frameCount) + ": " + work +
                   " failed: " + error.what());
    } catch (...) {
        Log::Error("frame " + std::to_string(time().frameCount) + ": " + work +
                   " failed with an unknown exception");
    }
}

void Engine::RunHooks(FramePhase phase) {
    // A snapshot: a hook may add or remove hooks.
    std::vector<std::shared_ptr<const Hook>> nested;
    std::vector<std::shared_ptr<const Hook>>& due = hook_depth_ == 0 ? due_hooks_ : nested;
    const size_t first = due.size();
    for (const HookEntry& h : hooks_) {
        if (h.phase == phase) {
            due.push_back(h.hook);
        }
    }
    ++hook_depth_;
    for (size_t i = first; i < due.size(); ++i) {
        if (interrupted()) {
            break;
        }
        const Hook& hook = *due[i];
        Guarded("a frame hook", hook);
    }
    --hook_depth_;
    due.resize(first);
}

void Engine::Frame() {
    Time& t = scene_->time();
    double raw = clock_->NextFrame();
    float unscaled = static_cast<float>(std::min<double>(raw, t.maximumDeltaTime));
    t.frameCount += 1;
    t.unscaledDeltaTime = unscaled;
    t.unscaledTime += unscaled;
    t.realtimeSinceStartup = clock_->Realtime();
    float scaled = unscaled * t.timeScale;

    // Fixed steps catch up with scaled time; inside them deltaTime is the step.
    fixed_accumulator_ += scaled;
    t.inFixedTimeStep = true;
    t.deltaTime = t.fixedDeltaTime;
    int steps = 0;
    while (t.fixedDeltaTime > 0 && fixed_accumulator_ + 1e-9 >= t.fixedDeltaTime &&
           !interrupted()) {
        if (steps == t.maximumFixedStepsPerFrame) {
            fixed_accumulator_ = 0;
            break;
        }
        ++steps;
        fixed_accumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        Guarded("FixedUpdate", [this] { scene_->RunFixedUpdate(); });
        RunHooks(FramePhase::FixedStep);
    }
    t.inFixedTimeStep = false;
    t.deltaTime = scaled;
    t.time += scaled;

    input_.BeginFrame(unscaled);
    RunHooks(FramePhase::Events);
    // An interrupted frame skips the rest of its work; pending destroys still happen, so
    // the scene is left as a frame leaves it.
    if (!interrupted()) {
        Guarded("Start", [this] { scene_->RunStart(); });
    }
    if (!interrupted()) {
        Guarded("Update", [this] { scene_->RunUpdate(); });
    }
    if (!interrupted()) {
        Guarded("a resumed task", [this, &t] { scene_->tasks().ResumeFrame(t.time); });
    }
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Animation);
    if (!interrupted()) {
        Guarded("LateUpdate", [this] { scene_->RunLateUpdate(); });
    }
    RunHooks(FramePhase::Render);
    if (!interrupted()) {
        Guarded("an end-of-frame task", [this] { scene_->tasks().ResumeEndOfFrame(); });
    }
    Guarded("a destroy", [this] { scene_->ProcessDestroys(); });
}

void Engine::Run(int64_t frames, const std::function<bool()>& stop) {
    for (int64_t i = 0; i < frames; ++i) {
        Frame();
        if (stop && stop()) {
            return;
        }
    }
}

}  // namespace engine
