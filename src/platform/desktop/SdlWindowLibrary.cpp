// The window library over SDL2, SDL2_ttf and SDL2_mixer (see WindowLibrary.h).

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

#include "app/Application.h"
#include "engine/log/Log.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SdlInput.h"
#include "platform/desktop/SdlLibraries.h"
#include "platform/desktop/WindowLibrary.h"

namespace desktop {
namespace {

class SdlWindowSession : public WindowSession {
public:
    SdlWindowSession(std::unique_ptr<DesktopWindow> window) : window_(std::move(window)) {}

    ~SdlWindowSession() override {
        // A run shorter than the device's opening still says when there was none.
        if (opening_.valid()) {
            if (std::unique_ptr<MixerAudio> device = opening_.get(); !device->ok()) {
                WarnNoDevice(*device);
            }
        }
    }

    // Finding no sound device can take SDL a tenth of a second and more (it tries every
    // sound system in turn), so the device opens on a worker while the first frames are
    // drawn, and becomes the back end at the first frame after: a looping voice (the
    // music) started meanwhile goes on on it.
    void OpenAudio(luagame::Application& app) override {
#ifdef __EMSCRIPTEN__
        UseAudio(app, std::make_unique<MixerAudio>());
#else
        (void)app;
        opening_ = std::async(std::launch::async, [] { return std::make_unique<MixerAudio>(); });
#endif
    }

    void DrawAndPresent(engine::Scene& scene) override {
        renderer_.Draw(scene, window_->painter());
        window_->Present();
    }

    void PumpEvents(luagame::Application& app,
                    const std::function<void(bool focused)>& onFocus) override {
        if (opening_.valid() &&
            opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            UseAudio(app, opening_.get());
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            CopyErrorReport(app, event);
            switch (input_.Translate(event, *window_, app.engine().input())) {
                case WindowSignal::Quit:
                    app.Quit(0);
                    break;
                case WindowSignal::FocusLost:
                    onFocus(false);
                    break;
                case WindowSignal::FocusGained:
                    onFocus(true);
                    break;
                case WindowSignal::None:
                    break;
            }
        }
    }

    void SetNeverSleep(bool neverSleep) override {
        if (neverSleep) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
        engine::Log::Info(SDL_IsScreenSaverEnabled() ? "screen saver on"
                                                     : "screen saver off: the game never sleeps");
    }

    void PauseAudio(bool paused) override {
        held_ = paused;
        // The application's audio back end, which outlives the window's events.
        if (mixer_) {
            mixer_->PauseAll(paused);
        }
    }

private:
    static void WarnNoDevice(const MixerAudio& device) {
        engine::Log::Warning("no audio device (" + device.error() +
                             "); the game plays in silence on the null back end");
    }

    void UseAudio(luagame::Application& app, std::unique_ptr<MixerAudio> device) {
        if (!device->ok()) {
            WarnNoDevice(*device);
            return;
        }
        mixer_ = device.get();
        if (held_) {
            mixer_->PauseAll(true);
        }
        app.audio().SetBackend(std::move(device));
    }

    // A key C, click or tap on the error screen copies its report.
    static void CopyErrorReport(luagame::Application& app, const SDL_Event& event) {
        luagame::ErrorScreen* screen = app.errorScreen();
        if (!screen || !screen->shown()) {
            return;
        }
        const char* how = nullptr;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_c) {
            how = "key C";
        } else if (event.type == SDL_MOUSEBUTTONDOWN) {
            how = "click";
        } else if (event.type == SDL_FINGERDOWN) {
            how = "tap";
        }
        if (!how) {
            return;
        }
        if (SDL_SetClipboardText(screen->report().c_str()) == 0) {
            engine::Log::Info(std::string("the error report is on the clipboard (") + how + ")");
        } else {
            engine::Log::Warning(std::string("cannot copy the error report: ") + SDL_GetError());
        }
    }

    std::unique_ptr<DesktopWindow> window_;
    SceneRenderer renderer_;
    SdlInput input_;
    std::future<std::unique_ptr<MixerAudio>> opening_;
    MixerAudio* mixer_ = nullptr;
    bool held_ = false;  // the window is away
};

class SdlPictureTaker : public PictureTaker {
public:
    // Screenshots are few: a thread per core would cost more to start than it saves on the
    // frame or two it draws, while four still keep a window's frame short.
    explicit SdlPictureTaker(FontLibrary& fonts)
        : offscreen_(fonts, static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight),
                     std::min(4, BandWorkers::DefaultBands())) {}
    bool ok() const { return offscreen_.ok(); }

    std::vector<uint8_t> TakePng(engine::Scene& scene) override {
        renderer_.Draw(scene, offscreen_.painter());
        return offscreen_.Png();
    }

private:
    Offscreen offscreen_;
    SceneRenderer renderer_;
};

class SdlWindowLibrary : public WindowLibrary {
public:
    std::unique_ptr<WindowSession> OpenWindow(const WindowOptions& options,
                                              std::string& error) override {
        if (!Start(/*video=*/true, error)) {
            return nullptr;
        }
        if (!sdl_->video()) {
            error = "no display (" + sdl_->error() + ")";
            return nullptr;
        }
        auto window = std::make_unique<DesktopWindow>(options, fonts());
        if (!window->ok()) {
            error = "cannot open a window (" + window->error() + ")";
            return nullptr;
        }
        return std::make_unique<SdlWindowSession>(std::move(window));
    }

    std::unique_ptr<PictureTaker> OpenPictures(std::string& error) override {
        if (!Start(/*video=*/false, error)) {
            return nullptr;
        }
        auto pictures = std::make_unique<SdlPictureTaker>(fonts());
        if (!pictures->ok()) {
            error = "cannot draw offscreen";
            return nullptr;
        }
        return pictures;
    }

private:
    // SDL and SDL_ttf start once, with video when the first use is a window.
    bool Start(bool video, std::string& error) {
        if (!sdl_) {
            sdl_.emplace(video);
        }
        if (!sdl_->ok()) {
            error = "cannot start SDL: " + sdl_->error();
            return false;
        }
        return true;
    }

    FontLibrary& fonts() {
        if (!fonts_) {
            fonts_.emplace();
        }
        return *fonts_;
    }

    // Declared first, so the fonts close before SDL_ttf quits.
    std::optional<SdlLibraries> sdl_;
    std::optional<FontLibrary> fonts_;
};

}  // namespace

std::unique_ptr<WindowLibrary> MakeSdlWindowLibrary() {
    return std::make_unique<SdlWindowLibrary>();
}

}  // namespace desktop

extern "C" desktop::WindowLibrary* luagame_make_window_library() {
    return desktop::MakeSdlWindowLibrary().release();
}
