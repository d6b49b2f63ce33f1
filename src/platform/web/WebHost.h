#pragma once
// Everything one browser run holds: SDL, the fonts, the canvas window, the application
// and the desktop's front end around it. The browser calls Frame() once per animation
// frame; main() owns the only WebHost.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/InputRecording.h"
#include "autoplay/AutoPlayer.h"
#include "platform/desktop/FrontEnd.h"
#include "platform/desktop/WindowLibrary.h"

namespace web {

class WebHost {
public:
    // `options` as parsed from the page's arguments; `seed` seeds the game's random source.
    // With `options.headless` (a replay) nothing is drawn and each animation frame runs
    // as many game frames as fit in a few milliseconds.
    WebHost(luagame::LaunchOptions options, uint32_t seed,
            std::optional<luagame::InputRecording> replay = std::nullopt);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Empty when the host runs; else why it cannot start.
    const std::string& error() const { return error_; }

    // One frame of the game; false once the run is over (Quit, --frames).
    bool Frame();
    // After the last frame: the summary line, as the desktop prints it.
    void Finish();
    // A stored preference (what the page's hooks read).
    int PrefInt(const std::string& key, int def);

private:
    std::unique_ptr<desktop::WindowLibrary> library_;
    std::unique_ptr<desktop::WindowSession> window_;
    std::unique_ptr<luagame::Application> app_;
    std::optional<autoplay::AutoPlayer> autoplay_;  // --autoplay; goes before the application
    std::unique_ptr<desktop::FrontEnd> front_end_;
    std::string error_;
    int64_t frames_ = 0;
    bool headless_ = false;
    // Each game frame's time: all of a headless run, the last up to 600 of a drawn one.
    std::vector<double> frame_ms_;
};

}  // namespace web
