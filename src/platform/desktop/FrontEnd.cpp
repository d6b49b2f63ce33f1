/*
 * Ties the engine's frames to the window, the input recording or replay, and the screenshots.
 * Start() prepares the first frame; after that the Render hook does the work of every frame: due
 * screenshots, drawing, waiting, then gathering input for the next frame. Finish() closes the
 * recording, waits for pictures still being written and reports what was not done. Without a
 * window the same hook runs, but draws nothing to a screen and waits only when paced.
 */
#include "platform/desktop/FrontEnd.h"

#include <algorithm>

#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "platform/desktop/WindowFocus.h"
#include "util/Util.h"

namespace desktop {
namespace {

// What identifies the content this build starts from: the MD5 of the packaged manifest,
// which lists every file with its MD5. Empty when it cannot be read.
std::string ContentFingerprint(const luagame::Application& app) {
    auto md5 = content::Md5File(luagame::Util::AppContentPath(app.folders()) +
                                content::kContentManifestName);
    return md5.ok() ? md5.value() : std::string();
}

}  // namespace

FrontEnd::FrontEnd(luagame::Application& app, WindowSession* window, LibrarySource library,
                   std::optional<luagame::InputRecording> replay, uint32_t seed)
    : app_(app), window_(window), library_(std::move(library)) {
    const luagame::LaunchOptions& o = app.options();
    // Shots of the same frame share one entry, so a.png and b.png of frame 120 become one picture
    // written to two files.
    for (const auto& shot : o.screenshots) {
        screenshots_[shot.frame].push_back(shot.file);
    }
    paced_ = !window && luagame::PacedHeadless(o);
    if (!o.recordFile.empty()) {
        recorder_ =
            std::make_unique<luagame::InputRecorder>(o.recordFile, seed, ContentFingerprint(app));
        recorder_->Attach(app.engine().input(), app.engine().time().frameCount);
    }
    // A mismatch is only warned about, and the replay goes ahead. The comparison comes first
    // because the recording is moved into the replayer below.
    if (replay) {
        // Older recordings carry no fingerprint: nothing to compare.
        if (const std::string ours = ContentFingerprint(app);
            !replay->content.empty() && replay->content != ours) {
            engine::Log::Warning("the replayed recording was made on other content (" +
                                 replay->content + ", this build's is " +
                                 (ours.empty() ? "unknown" : ours) +
                                 "): it plays, but may not repeat the recorded run");
        }
        replayer_.emplace(std::move(*replay));
    }
    render_hook_ = app.engine().AddHook(engine::FramePhase::Render, [this] { OnRender(); });
}

// The hook holds `this`, so it must be gone before the object is.
FrontEnd::~FrontEnd() {
    app_.engine().RemoveHook(render_hook_);
}

void FrontEnd::Start() {
    if (paced_) {
        engine::Log::Info(
            "headless with no --frames or --seconds: running at the game's 60 frames a second "
            "until stopped; press Ctrl+C to stop (--fast runs as fast as it can)");
    }
    if (replayer_) {
        // Frame 1 has no earlier Render to queue its input, so it is done here; OnRender then
        // queues frame 2 during frame 1, and so on.
        replayer_->QueueFor(1, app_.engine().input(), [this](bool f) { ApplyFocus(f); });
    }
    PumpEvents();
}

// The result speaks for the recording alone, and is true when none was asked for. Screenshot
// failures are kept in screenshot_failed_.
bool FrontEnd::Finish() {
    int64_t frames = app_.engine().time().frameCount;
    const bool recorded = !recorder_ || recorder_->Finish(frames);
    if (!writer_.Wait()) {
        screenshot_failed_ = true;
    }
    if (replayer_ && !replayer_->recording().endFrame) {
        const luagame::InputRecording& r = replayer_->recording();
        engine::Log::Warning(
            std::string("the replayed recording has no end line (its run was cut short") +
            (r.cutLine ? ", in the middle of its last line, which was dropped" : "") +
            "): its input ends with its last event, at frame " + std::to_string(r.LastFrame()));
    }
    // Handled entries were erased, so what is left was never reached, such as a shot of frame 500
    // in a run that ended at 300.
    for (const auto& [frame, files] : screenshots_) {
        if (frame > frames) {
            for (const std::string& file : files) {
                engine::Log::Warning("screenshot " + file + " of frame " + std::to_string(frame) +
                                     " not taken: the run ended at frame " +
                                     std::to_string(frames));
            }
        }
    }
    return recorded;
}

void FrontEnd::OnRender() {
    engine::Engine& e = app_.engine();
    const int64_t frame = e.time().frameCount;
    if (!screenshots_.empty() && screenshots_.begin()->first == frame) {
        TakeScreenshots(frame);
    }
    if (window_) {
        window_->DrawAndPresent(e.scene());
        ApplyNeverSleep(e.neverSleep);
        // Skipped when the host sets the pace, so that the loop is not held back twice.
        if (!paced_by_host_) {
            pacer_.Wait(e.targetFrameRate);
        }
        // Pumped after the wait, so events that arrived during it still reach the next frame.
        PumpEvents();
    } else if (paced_) {
        // Game time still advances by the fixed frame; only the wall clock is held to it.
        pacer_.Wait(engine::FixedClock::kFramesPerSecond);
    }
    if (replayer_) {
        // Replayed focus goes straight to ApplyFocus, past SetFocus, so it is neither compared
        // with the real window's focus nor written to a recording.
        replayer_->QueueFor(frame + 1, e.input(), [this](bool f) { ApplyFocus(f); });
    }
}

void FrontEnd::ApplyNeverSleep(bool neverSleep) {
    // Called every frame, but the window hears of it only when the value changes.
    if (appliedNeverSleep_ == neverSleep) {
        return;
    }
    appliedNeverSleep_ = neverSleep;
    window_->SetNeverSleep(neverSleep);
}

void FrontEnd::TakeScreenshots(int64_t frame) {
    // Opened at the first shot and kept for later ones. After a failure screenshot_failed_ stays
    // set, so opening is not tried again.
    if (!pictures_ && !screenshot_failed_) {
        std::string error;
        WindowLibrary* library = library_ ? library_(error) : nullptr;
        pictures_ = library ? library->OpenPictures(error) : nullptr;
        if (!pictures_) {
            engine::Log::Error("no screenshots can be taken: " + error);
        }
    }
    if (pictures_) {
        // Written by a worker while the frames go on; Finish() waits for it.
        writer_.WriteEncoded(pictures_->TakePng(app_.engine().scene()),
                             std::move(screenshots_.begin()->second),
                             "screenshot of frame " + std::to_string(frame) + ": ");
    } else {
        screenshot_failed_ = true;
    }
    // Erased even when no picture was taken: OnRender looks at the first entry alone, and a
    // leftover would block the later ones.
    screenshots_.erase(screenshots_.begin());
}

void FrontEnd::PumpEvents() {
    if (window_) {
        window_->PumpEvents(app_, [this](bool focused) { SetFocus(focused); });
    }
}

void FrontEnd::SetFocus(bool focused) {
    // A repeated report of the same state must not pause, log or record twice.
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

// Shared by real and replayed focus changes. In a headless replay the application is still told;
// there is just no window audio to pause.
void FrontEnd::ApplyFocus(bool focused) {
    ReportWindowFocus(app_.engine().application(), focused);
    if (window_) {
        window_->PauseAudio(!focused);
    }
}

}  // namespace desktop
