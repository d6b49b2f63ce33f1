#include "platform/desktop/FrontEnd.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log/Log.h"
#include "platform/desktop/WindowFocus.h"

namespace desktop {

FrontEnd::FrontEnd(luagame::Application& app, FontLibrary& fonts, DesktopWindow* window,
                   std::optional<InputRecording> replay, uint32_t seed, MixerAudio* mixer)
    : app_(app), fonts_(fonts), window_(window), mixer_(mixer) {
    const luagame::LaunchOptions& o = app.options();
    for (const auto& shot : o.screenshots) {
        // Frames count from 1; a shot of frame 0 is the first frame's picture.
        screenshots_[std::max<int64_t>(1, shot.frame)].push_back(shot.file);
    }
    if (!o.recordFile.empty()) {
        recorder_ = std::make_unique<InputRecorder>(o.recordFile, seed);
        recorder_->Attach(app.engine().input(), app.engine().time().frameCount);
    }
    if (replay) {
        replayer_.emplace(std::move(*replay));
    }
    render_hook_ = app.engine().AddHook(engine::FramePhase::Render, [this] { OnRender(); });
}

FrontEnd::~FrontEnd() {
    app_.engine().RemoveHook(render_hook_);
}

void FrontEnd::Start() {
    if (replayer_) {
        replayer_->QueueFor(1, app_.engine().input(), [this](bool f) { ApplyFocus(f); });
    }
    PumpEvents();
}

void FrontEnd::Finish() {
    int64_t frames = app_.engine().time().frameCount;
    if (recorder_) {
        recorder_->Finish(frames);
    }
    for (const auto& [frame, files] : screenshots_) {
        if (frame > frames) {
            for (const std::string& file : files) {
                engine::Log::Warning("screenshot " + file + " of frame " + std::to_string(frame) +
                                     " not taken: the run ended at frame " +
                                     std::to_string(frames));
            }
        }
    }
}

void FrontEnd::OnRender() {
    engine::Engine& e = app_.engine();
    const int64_t frame = e.time().frameCount;
    if (!screenshots_.empty() && screenshots_.begin()->first == frame) {
        TakeScreenshots(frame);
    }
    if (window_) {
        renderer_.Draw(e.scene(), window_->painter());
        window_->Present();
        ApplyNeverSleep(e.neverSleep);
        if (!paced_by_host_) {
            pacer_.Wait(e.targetFrameRate);
        }
        PumpEvents();
    }
    if (replayer_) {
        replayer_->QueueFor(frame + 1, e.input(), [this](bool f) { ApplyFocus(f); });
    }
}

void FrontEnd::ApplyNeverSleep(bool neverSleep) {
    if (appliedNeverSleep_ == neverSleep) {
        return;
    }
    appliedNeverSleep_ = neverSleep;
    if (neverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
    engine::Log::Info(SDL_IsScreenSaverEnabled() ? "screen saver on"
                                                 : "screen saver off: the game never sleeps");
}

void FrontEnd::TakeScreenshots(int64_t frame) {
    if (!offscreen_) {
        offscreen_ = std::make_unique<Offscreen>(fonts_);
    }
    if (offscreen_->ok()) {
        renderer_.Draw(app_.engine().scene(), offscreen_->painter());
        for (const std::string& file : screenshots_.begin()->second) {
            if (offscreen_->WritePng(file)) {
                engine::Log::Info("screenshot of frame " + std::to_string(frame) + ": " + file);
            }
        }
    }
    screenshots_.erase(screenshots_.begin());
}

void FrontEnd::PumpEvents() {
    if (!window_) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (input_.Translate(event, *window_, app_.engine().input())) {
            case WindowSignal::Quit:
                app_.Quit(0);
                break;
            case WindowSignal::FocusLost:
                SetFocus(false);
                break;
            case WindowSignal::FocusGained:
                SetFocus(true);
                break;
            case WindowSignal::None:
                break;
        }
    }
}

void FrontEnd::SetFocus(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    engine::Log::Info(focused ? "window focused: resuming" : "window lost focus: pausing");
    if (recorder_) {
        // Reported now, so before the next frame's events, as a replay reports it.
        recorder_->WriteFocus(app_.engine().time().frameCount + 1, focused);
    }
    ApplyFocus(focused);
}

void FrontEnd::ApplyFocus(bool focused) {
    ReportWindowFocus(app_.engine().application(), focused);
    if (mixer_) {
        mixer_->PauseAll(!focused);
    }
}

}  // namespace desktop
