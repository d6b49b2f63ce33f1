#pragma once
// The game's window: portrait, resizable, high-DPI aware, with a renderer that waits
// for the display's refresh where it can. The design is letterboxed into it.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/Painter.h"
#include "platform/desktop/WindowLibrary.h"

namespace desktop {

class DesktopWindow {
public:
    // ok() is false (and error() says why) when no window or renderer can be made.
    DesktopWindow(const WindowOptions& options, FontLibrary& fonts);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool ok() const { return painter_ != nullptr; }
    const std::string& error() const { return error_; }
    Painter& painter() { return *painter_; }
    SDL_Window* window() const { return window_; }
    Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    bool vsync() const { return vsync_; }

    // Shows what the painter drew this frame.
    void Present();
    // A window position (screen points, as SDL reports the mouse) as the engine's screen
    // point: design pixels, origin bottom left.
    engine::Vector2 WindowPointToEngine(float x, float y) const;
    // A touch position (0..1 across the window) as the engine's screen point.
    engine::Vector2 TouchToEngine(float x, float y) const;

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    bool vsync_ = false;
    std::string error_;
};

}  // namespace desktop
