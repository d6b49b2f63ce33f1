#include "engine/loop/Engine.h"

#include <algorithm>

namespace engine {

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), scene_(std::make_unique<Scene>()) {}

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
    double raw = clock_->NextFrame();
    float unscaled = static_cast<float>(std::min<double>(raw, time_.maximumDeltaTime));
    time_.frameCount += 1;
    time_.unscaledDeltaTime = unscaled;
    time_.unscaledTime += unscaled;
    time_.realtimeSinceStartup = clock_->Realtime();
    float scaled = unscaled * time_.timeScale;

    // Fixed steps catch up with scaled time; inside them deltaTime is the step.
    fixed_accumulator_ += scaled;
    time_.inFixedTimeStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    while (time_.fixedDeltaTime > 0 && fixed_accumulator_ + 1e-9 >= time_.fixedDeltaTime) {
        fixed_accumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        scene_->RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
    }
    time_.inFixedTimeStep = false;
    time_.deltaTime = scaled;
    time_.time += scaled;

    input_.BeginFrame(unscaled);
    RunHooks(FramePhase::Events);
    scene_->RunStart();
    scene_->RunUpdate();
    scene_->tasks().ResumeFrame(time_.time);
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
