#pragma once
// Frame timing: scaled and unscaled time, the fixed step, and the clocks that drive
// them. A headless run uses a fixed 1/60 s frame, so it is deterministic.

#include <chrono>
#include <cstdint>

namespace engine {

struct Time {
    // What scripts may set: beyond these a frame's fixed steps would never end.
    static constexpr double kMaxTimeScale = 100;
    static constexpr double kMinFixedDeltaTime = 0.0001;
    static constexpr double kMaxFixedDeltaTime = 1;

    float deltaTime = 0;           // scaled seconds of this frame (fixed step inside fixed updates)
    float unscaledDeltaTime = 0;   // seconds of this frame, ignoring timeScale
    float fixedDeltaTime = 0.02f;  // the physics step
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3;  // a long stall is not replayed as many fixed steps
    // Fixed steps one frame may run; the scaled time beyond them is dropped, so a large
    // time scale or a tiny step slows the game down instead of stalling the frame.
    int maximumFixedStepsPerFrame = 64;
    double time = 0;  // scaled seconds since start
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtimeSinceStartup = 0;  // wall time (headless: the simulated clock)
    int64_t frameCount = 0;
    bool inFixedTimeStep = false;
};

// Source of frame durations.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous call (the first call: since construction).
    virtual double NextFrame() = 0;
    // Seconds since construction.
    virtual double Realtime() const = 0;
};

// Every frame lasts exactly `frameSeconds` (1/60 s by default).
class FixedClock : public Clock {
public:
    static constexpr int kFramesPerSecond = 60;
    explicit FixedClock(double frameSeconds = 1.0 / kFramesPerSecond) : frame_(frameSeconds) {}
    double NextFrame() override {
        now_ += frame_;
        return frame_;
    }
    double Realtime() const override { return now_; }

private:
    double frame_;
    double now_ = 0;
};

// The wall clock.
class SteadyClock : public Clock {
public:
    SteadyClock() : start_(std::chrono::steady_clock::now()), last_(start_) {}
    double NextFrame() override {
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return dt;
    }
    double Realtime() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace engine
