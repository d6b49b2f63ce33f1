#pragma once
// Holds the frame loop to the game's target frame rate: each frame is due one period
// after the previous one was; a frame that ran late is not made up by rushing the next.

#include <chrono>

namespace desktop {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Sleeps until the next frame is due at `targetFrameRate` per second; a rate of 0 or
    // less (no target) does not wait.
    void Wait(int targetFrameRate);
    // When the next frame is due, for a given rate, from the last frame's due time and now.
    static Clock::time_point NextDue(Clock::time_point lastDue, Clock::time_point now,
                                     int targetFrameRate);

private:
    Clock::time_point last_due_{};
};

}  // namespace desktop
