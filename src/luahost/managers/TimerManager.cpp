/*
 * Calls the registered timers in rounds, one for each full interval of unscaled time, in ascending
 * id order. All timers share one clock, so a new timer first runs at the end of the current
 * interval, however short the rest of it is.
 */
#include "luahost/managers/TimerManager.h"

#include <vector>

#include "engine/core/Scene.h"

namespace luahost {

TimerManager::TimerId TimerManager::AddTimerEvent(std::function<void()> tick,
                                                  engine::Ref<engine::Object> owner) {
    TimerId id = next_id_++;
    // Remembered separately so that a timer without an owner is not taken for one whose owner is
    // gone.
    bool has_owner = owner.Id() != engine::kNoObject;
    timers_[id] = Timer{std::move(tick), owner, has_owner, false};
    return id;
}

void TimerManager::StopTimerEvent(TimerId id) {
    if (auto it = timers_.find(id); it != timers_.end()) {
        it->second.stopped = true;
    }
}

void TimerManager::ResumeTimerEvent(TimerId id) {
    if (auto it = timers_.find(id); it != timers_.end()) {
        it->second.stopped = false;
    }
}

void TimerManager::Update() {
    // With an interval of zero the loop below would never end.
    if (interval_ <= 0) {
        return;
    }
    elapsed_ += scene().time().unscaledDeltaTime;
    // A long frame catches up: with interval 2 and 5 seconds gathered, two rounds run and 1 second
    // is carried over.
    while (elapsed_ >= interval_) {
        elapsed_ -= interval_;
        // Ticks may add or remove timers, so the round walks a copied list of ids; a timer added
        // by a tick waits for the next round.
        std::vector<TimerId> due;
        for (auto& [id, timer] : timers_) {
            if (!timer.stopped) {
                due.push_back(id);
            }
        }
        for (TimerId id : due) {
            auto it = timers_.find(id);
            if (it == timers_.end()) {
                continue;  // removed by an earlier tick
            }
            if (it->second.has_owner && !it->second.owner) {
                timers_.erase(it);
                continue;
            }
            // Copied because a tick may remove its own timer, which would destroy the function
            // while it runs.
            auto tick = it->second.tick;
            tick();
        }
    }
}

}  // namespace luahost
