/*
 * Spaces frames by sleeping until a due time that is carried from one call to the next.
 */
#include "platform/desktop/FramePacer.h"

#include <thread>

namespace desktop {

FramePacer::Clock::time_point FramePacer::NextDue(Clock::time_point lastDue, Clock::time_point now,
                                                  int targetFrameRate) {
    if (targetFrameRate <= 0) {
        return now;
    }
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / targetFrameRate));
    // At 50 frames per second the period is 20 ms. After a due time of 100, a now of 130 keeps 120
    // and does not sleep, while 150 restarts from 150.
    Clock::time_point due = lastDue + period;
    // More than a frame behind: start counting from now.
    if (due + period < now || lastDue == Clock::time_point{}) {
        due = now;
    }
    return due;
}

void FramePacer::Wait(int targetFrameRate) {
    Clock::time_point now = Clock::now();
    last_due_ = NextDue(last_due_, now, targetFrameRate);
    if (last_due_ > now) {
        std::this_thread::sleep_until(last_due_);
    }
}

}  // namespace desktop
