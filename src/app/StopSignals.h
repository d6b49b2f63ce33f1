#pragma once
// SIGINT and SIGTERM end a run promptly and still print its summary. The signal makes the
// current frame skip the rest of its work at its next step (between fixed steps, hooks
// and passes) and the loop end after it. A frame that cannot be stopped that way (a
// script caught in an endless loop) is cut short by a watchdog: after a grace period it
// prints the summary of the last finished frame and exits the process.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace luagame {

class Application;

class StopSignals {
public:
    // Installs the handlers for `app` (one at a time). `summaryLine` is called by the
    // watchdog, off the main thread, so it must only read state guarded for that.
    StopSignals(Application& app, std::function<std::string()> summaryLine,
                std::chrono::milliseconds grace = std::chrono::milliseconds(1500));
    // Restores the previous handlers and stops the watchdog.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Once the loop has ended: the main thread prints the summary itself from here on.
    void Disarm();

    // 128 + the signal's number once one arrived, else 0.
    static int ExitCode();

private:
    void Watch();

    std::function<std::string()> summaryLine_;
    std::chrono::milliseconds grace_;
    std::thread watchdog_;
};

}  // namespace luagame
