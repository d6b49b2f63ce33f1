#pragma once
// What the front end asks of SDL: the window (drawing, its events, the screen saver, the
// sound device) and offscreen pictures for screenshots. The binary keeps all of it in a
// library of its own (luagame-window.so beside it), loaded only when a window opens or a
// screenshot is taken, so a headless run maps none of SDL, SDL_ttf, SDL_mixer or their
// many dependencies. Tests and the browser build link it in directly.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/PngWriter.h"

namespace engine {
class Scene;
}
namespace luagame {
class Application;
}

namespace desktop {

struct WindowOptions {
    int width = 540;  // screen points
    int height = 960;
    bool fullscreen = false;
    std::string title = "LuaGame";
};

// An open window with its renderer, input and (once opened) sound device.
class WindowSession {
public:
    virtual ~WindowSession() = default;
    // Opens the sound device and makes it the application's audio back end; without one
    // the game plays in silence on the null back end (logged).
    virtual void OpenAudio(luagame::Application& app) = 0;
    // Draws the scene and shows it.
    virtual void DrawAndPresent(engine::Scene& scene) = 0;
    // The waiting window events: input into the engine, a quit to the application, a key
    // or tap on the error screen copies its report; `onFocus` hears focus changes.
    virtual void PumpEvents(luagame::Application& app,
                            const std::function<void(bool focused)>& onFocus) = 0;
    // Keeps the screen awake (true) or lets it sleep.
    virtual void SetNeverSleep(bool neverSleep) = 0;
    // Holds every sound while the window is away.
    virtual void PauseAudio(bool paused) = 0;
};

// Draws frames at the design size into memory.
class PictureTaker {
public:
    virtual ~PictureTaker() = default;
    // The scene drawn, as PNG bytes: encoded where it was drawn, which costs the caller
    // less than a copy of the pixels for a worker would. Empty when the encoder failed.
    virtual std::vector<uint8_t> TakePng(engine::Scene& scene) = 0;
};

class WindowLibrary {
public:
    virtual ~WindowLibrary() = default;
    // Starts SDL's video and opens the window; null, with why in `error`, when there is no
    // display or no window can be made.
    virtual std::unique_ptr<WindowSession> OpenWindow(const WindowOptions& options,
                                                      std::string& error) = 0;
    // Null, with why in `error`, when SDL cannot draw offscreen.
    virtual std::unique_ptr<PictureTaker> OpenPictures(std::string& error) = 0;
};

// The SDL implementation, for code that links it in.
std::unique_ptr<WindowLibrary> MakeSdlWindowLibrary();

// Loads luagame-window.so from beside the running binary on first use and keeps it for
// the life of the process.
class WindowLibraryLoader {
public:
    // Null, with why in `error` (logged by the caller), when it cannot be loaded.
    WindowLibrary* Get(std::string& error);

private:
    std::unique_ptr<WindowLibrary> library_;
    std::string error_;
    bool tried_ = false;
};

}  // namespace desktop

// The module's one entry point, looked up by name.
extern "C" desktop::WindowLibrary* luagame_make_window_library();
