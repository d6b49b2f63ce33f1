#include "engine/loop/Engine.h"

#include <algorithm>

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
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemoveHook(HookId id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(),
                                [id](const HookEntry& h) { return h.id == id; }),
                 hooks_.end());
}

void Engine::RunHooks(FramePhase phase) {
    // A copy: a hook may add or remove hooks.
    std::vector<Hook> due;
    for (const HookEntry& h : hooks_) {
        if (h.phase == phase) {
            due.push_back(h.hook);
        }
    }
    for (const Hook& hook : due) {
        hook();
    }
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
    while (t.fixedDeltaTime > 0 && fixed_accumulator_ + 1e-9 >= t.fixedDeltaTime) {
        fixed_accumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        scene_->RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
    }
    t.inFixedTimeStep = false;
    t.deltaTime = scaled;
    t.time += scaled;

    input_.BeginFrame(unscaled);
    RunHooks(FramePhase::Events);
    scene_->RunStart();
    scene_->RunUpdate();
    scene_->tasks().ResumeFrame(t.time);
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Animation);
    scene_->RunLateUpdate();
    RunHooks(FramePhase::Render);
    scene_->tasks().ResumeEndOfFrame();
    scene_->ProcessDestroys();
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
