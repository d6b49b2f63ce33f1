/*
 * Drives the game one frame at a time: the clock's delta becomes game time, fixed steps catch up,
 * input is applied, and the scene's passes alternate with the hooks of each phase until pending
 * destroys end the frame. Passes and hooks run through Guarded, which logs an exception and lets
 * the frame continue. Hook lists are walked in place, so changes made while hooks run are held
 * back until the outermost RunHooks has finished.
 */
#include "engine/loop/Engine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

// ApplicationEvents is built from *scene_, so scene_ must stay declared before application_:
// members are initialised in declaration order.
Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      scene_(std::make_unique<Scene>()),
      application_(std::make_unique<ApplicationEvents>(*scene_)) {}

Engine::~Engine() {
    // Objects go before the hooks and services their destroy hooks may still use.
    scene_.reset();
}

Engine::HookId Engine::AddHook(FramePhase phase, Hook hook) {
    // Ids start at 1, which leaves 0 free to mark a removed entry.
    HookId id = next_hook_++;
    if (running_hooks_ > 0) {
        added_.push_back({phase, HookEntry{id, std::move(hook)}});
        return id;
    }
    auto index = static_cast<size_t>(phase);
    if (index >= hooks_.size()) {
        hooks_.resize(index + 1);
    }
    hooks_[index].push_back({id, std::move(hook)});
    return id;
}

void Engine::RemoveHook(HookId id) {
    if (id == 0) {
        return;
    }
    // A hook added and removed while hooks run is dropped here and never runs.
    std::erase_if(added_, [id](const auto& a) { return a.second.id == id; });
    for (auto& list : hooks_) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->id != id) {
                continue;
            }
            if (running_hooks_ > 0) {
                // RunHooks skips id 0, so a hook later in the list is already silenced in the
                // current pass, while the entry itself stays until the sweep.
                it->id = 0;
                removed_while_running_ = true;
            } else {
                list.erase(it);
            }
            return;
        }
    }
}

template <class Work>
void Engine::Guarded(const char* work, Work&& run) {
    // Nothing a frame runs may end the game: the failed piece of work is logged and
    // skipped, and the frame goes on with the next.
    try {
        // A whole scene pass counts as one piece of work: an exception that leaves RunUpdate ends
        // that pass for this frame, and the tasks after it still run.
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
    auto index = static_cast<size_t>(phase);
    if (index >= hooks_.size()) {
        return;
    }
    ++running_hooks_;
    // This reference stays valid because AddHook does not resize hooks_ while running_hooks_ is
    // above zero.
    std::vector<HookEntry>& list = hooks_[index];
    for (size_t i = 0; i < list.size() && !interrupted(); ++i) {
        if (list[i].id != 0) {
            Guarded("a frame hook", list[i].hook);
        }
    }
    // A hook may cause a nested RunHooks, for example by calling Frame. Only the outermost call
    // may change the lists, since outer loops are still walking them.
    if (--running_hooks_ > 0) {
        return;
    }
    if (removed_while_running_) {
        removed_while_running_ = false;
        for (auto& l : hooks_) {
            std::erase_if(l, [](const HookEntry& h) { return h.id == 0; });
        }
    }
    if (!added_.empty()) {
        auto added = std::move(added_);
        added_.clear();
        for (auto& [p, entry] : added) {
            auto at = static_cast<size_t>(p);
            if (at >= hooks_.size()) {
                hooks_.resize(at + 1);
            }
            hooks_[at].push_back(std::move(entry));
        }
    }
}

void Engine::Frame() {
    Time& t = scene_->time();
    double raw = clock_->NextFrame();
    // A long hitch is cut to maximumDeltaTime, so game time can fall behind realtimeSinceStartup,
    // which is not cut.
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
    // The remainder carries over: with a 0.02 step and 0.05 accumulated, two steps run and 0.01
    // waits. The 1e-9 keeps rounding from delaying a step that is due, and the test for a positive
    // step prevents an endless loop.
    while (t.fixedDeltaTime > 0 && fixed_accumulator_ + 1e-9 >= t.fixedDeltaTime &&
           !interrupted()) {
        // Past the step limit the backlog is discarded, so slow fixed steps cannot pile up ever
        // more work for later frames.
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
    // Advances after the fixed steps, which therefore still see the previous frame's time.
    t.time += scaled;

    // Unscaled time keeps the axes moving when timeScale is 0. The fixed steps above have run with
    // the previous frame's input.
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
        // Resumed against scaled time, so t.time stands still for tasks while timeScale is 0.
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
    // A count of zero or less runs nothing. An interrupt does not end this loop; pass a stop that
    // checks interrupted() to leave early.
    for (int64_t i = 0; i < frames; ++i) {
        Frame();
        if (stop && stop()) {
            return;
        }
    }
}

}  // namespace engine
