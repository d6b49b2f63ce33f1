#pragma once
// The registry's timer manager ("TimeManager"): calls each registered timer once every
// interval of unscaled seconds (the host's TimerInterval setting, 2 by default).
// Timers can be stopped and resumed; a timer whose owner is gone is dropped.

#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace luahost {

class TimerManager : public engine::Component {
public:
    using TimerId = uint64_t;

    explicit TimerManager(float intervalSeconds = 2) : interval_(intervalSeconds) {}
    const char* TypeName() const override { return "TimerManager"; }

    float interval() const { return interval_; }
    // `owner`, when given, must still be alive for the timer to run.
    TimerId AddTimerEvent(std::function<void()> tick, engine::Ref<engine::Object> owner = {});
    void RemoveTimerEvent(TimerId id) { timers_.erase(id); }
    void StopTimerEvent(TimerId id);
    void ResumeTimerEvent(TimerId id);
    size_t Count() const { return timers_.size(); }

    void Update() override;

private:
    struct Timer {
        std::function<void()> tick;
        engine::Ref<engine::Object> owner;
        bool has_owner = false;
        bool stopped = false;
    };
    float interval_;
    float elapsed_ = 0;
    TimerId next_id_ = 1;
    std::map<TimerId, Timer> timers_;
};

}  // namespace luahost
