#pragma once
// The desktop front end around a running application: draws each frame to the window,
// paces the loop to the game's frame rate (a headless run only when it has no end and was
// not asked to go fast), keeps the screen awake while the game asks it to, turns window
// events into the engine's input, writes the screenshots asked for, and records or
// replays the run's input.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/InputRecording.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/PngWriter.h"
#include "platform/desktop/WindowLibrary.h"

namespace desktop {

class FrontEnd {
public:
    // Where the window library comes from, when a screenshot first needs it: null, with
    // why in the error, when it cannot be had.
    using LibrarySource = std::function<WindowLibrary*(std::string& error)>;

    // `window` may be null (headless); its audio, when it has one, is the application's
    // back end. The options' screenshots, --record and the given replay are served; `seed`
    // is what a recording writes down.
    FrontEnd(luagame::Application& app, WindowSession* window, LibrarySource library,
             std::optional<luagame::InputRecording> replay, uint32_t seed);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Before the first frame: the window's first events and the replay's first input.
    void Start();
    // After the loop: waits for the screenshots being written, completes the recording and
    // reports screenshots never taken. False
    // when the recording could not be written whole (the error is logged).
    bool Finish();
    // A screenshot could not be written (logged): the run must not exit 0.
    bool screenshotFailed() const { return screenshot_failed_; }
    // For a host whose platform calls each frame when due (the browser's animation
    // frame): the front end then never waits between frames itself.
    void SetPacedByHost(bool paced) { paced_by_host_ = paced; }

private:
    void OnRender();
    void PumpEvents();
    void TakeScreenshots(int64_t frame);
    // The window's focus changed: recorded, and reported to the application.
    void SetFocus(bool focused);
    void ApplyFocus(bool focused);
    // The screen saver follows the engine's never-sleep setting.
    void ApplyNeverSleep(bool neverSleep);

    luagame::Application& app_;
    WindowSession* window_;
    LibrarySource library_;
    FramePacer pacer_;
    std::unique_ptr<PictureTaker> pictures_;
    PngWriter writer_;
    std::map<int64_t, std::vector<std::string>> screenshots_;
    std::unique_ptr<luagame::InputRecorder> recorder_;
    std::optional<luagame::InputReplayer> replayer_;
    bool focused_ = true;
    bool paced_ = false;  // headless, held to the game's frame rate
    bool screenshot_failed_ = false;
    bool paced_by_host_ = false;
    std::optional<bool> appliedNeverSleep_;
    uint64_t render_hook_ = 0;
};

}  // namespace desktop
