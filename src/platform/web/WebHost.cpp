#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "engine/log/Log.h"

namespace web {
namespace {

// The page learns what the game is doing from these (its loading screen, the tests).
void TellPage(const char* what, int64_t value) {
    EM_ASM(
        {
            if (Module.onHostEvent)
                Module.onHostEvent(UTF8ToString($0), $1);
        },
        what, static_cast<double>(value));
}

}  // namespace

}  // namespace web

// Read-only page hooks (the page's tests and tools): a stored preference of the host whose
// address the page was given at start.
extern "C" EMSCRIPTEN_KEEPALIVE int luagame_pref_int(web::WebHost* host, const char* key, int def) {
    return host ? host->PrefInt(key ? key : "", def) : def;
}

namespace web {

WebHost::WebHost(luagame::LaunchOptions options, uint32_t seed,
                 std::optional<luagame::InputRecording> replay)
    : library_(desktop::MakeSdlWindowLibrary()), headless_(options.headless) {
    if (!headless_) {
        // The canvas follows the page (CSS size); SDL sizes its pixels by the device pixel
        // ratio.
        std::string error;
        window_ = library_->OpenWindow(
            desktop::WindowOptions{options.windowWidth, options.windowHeight, false, "LuaGame"},
            error);
        if (!window_) {
            error_ = "cannot draw on the canvas: " + error;
            return;
        }
    }
    const bool autoplay = options.autoplay;
    app_ = std::make_unique<luagame::Application>(std::move(options));
    app_->random().Seed(seed);
    if (autoplay) {
        autoplay_.emplace(*app_);
    }
    if (std::string busy = app_->LockDataPath(); !busy.empty()) {
        error_ = busy;
        return;
    }
    if (window_) {
        window_->OpenAudio(*app_);
    }
    front_end_ = std::make_unique<desktop::FrontEnd>(
        *app_, window_.get(), [this](std::string&) { return library_.get(); }, std::move(replay),
        seed);
    front_end_->SetPacedByHost(true);
    app_->StartGame();
    front_end_->Start();
    EM_ASM(
        {
            var host = $0;
            Module.prefInt = function(key, def) {
                return Module.ccall('luagame_pref_int', 'number', [ 'number', 'string', 'number' ],
                                    [ host, key, def || 0 ]);
            };
        },
        this);
    TellPage("started", 0);
}

WebHost::~WebHost() = default;

bool WebHost::Frame() {
    if (!app_ || !error_.empty()) {
        return false;
    }
    if (headless_) {
        // Nothing to show: game frames back to back, the page kept responsive.
        const double start = emscripten_get_now();
        do {
            const double before = emscripten_get_now();
            if (!app_->RunFrame()) {
                return false;
            }
            frame_ms_.push_back(emscripten_get_now() - before);
            ++frames_;
        } while (emscripten_get_now() - start < 12.0);
        return true;
    }
    const double before = emscripten_get_now();
    if (!app_->RunFrame()) {
        return false;
    }
    frame_ms_.push_back(emscripten_get_now() - before);
    if (frame_ms_.size() == 600) {
        // The last 600 drawn frames (game and drawing, as the page's clock sees them).
        std::vector<double> sorted = std::move(frame_ms_);
        frame_ms_.clear();
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double ms : sorted) {
            total += ms;
        }
        EM_ASM({ Module.frameStats = ({mean : $0, p50 : $1, p99 : $2, max : $3}); },
               total / sorted.size(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100],
               sorted.back());
    }
    if (++frames_ == 1) {
        TellPage("first-frame", frames_);
    }
    // Twice a second the page gets the summary line (level, kills, hero): what the tests
    // and the page's own display read the game's progress from.
    if (frames_ % 30 == 0) {
        const std::string line = luagame::SummaryLine(app_->Summary());
        EM_ASM({ Module.summary = UTF8ToString($0); }, line.c_str());
    }
    return true;
}

int WebHost::PrefInt(const std::string& key, int def) {
    return app_ ? app_->prefs().GetInt(key, def) : def;
}

void WebHost::Finish() {
    if (!app_) {
        return;
    }
    front_end_->Finish();
    app_->Finished();
    const std::string summary = luagame::SummaryLine(app_->Summary());
    std::printf("%s\n", summary.c_str());
    std::fflush(stdout);
    EM_ASM({ Module.summary = UTF8ToString($0); }, summary.c_str());
    if (!frame_ms_.empty()) {
        std::vector<double> sorted = frame_ms_;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double ms : sorted) {
            total += ms;
        }
        auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, size_t(q * sorted.size()))];
        };
        std::printf(
            "frame times: %zu frames, mean %.3f ms, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
            sorted.size(), total / sorted.size(), at(0.5), at(0.99), sorted.back());
        // The native benchmark cancels start-up by taking a short run from a long one: the
        // same frames here are those from the 60th on.
        constexpr size_t kStartFrames = 60;
        if (frame_ms_.size() > kStartFrames) {
            double steady = 0;
            for (size_t i = kStartFrames; i < frame_ms_.size(); ++i) {
                steady += frame_ms_[i];
            }
            std::printf("steady frame times: %zu frames from frame %zu, mean %.4f ms\n",
                        frame_ms_.size() - kStartFrames, kStartFrames,
                        steady / (frame_ms_.size() - kStartFrames));
        }
        std::fflush(stdout);
    }
    TellPage("finished", frames_);
}

}  // namespace web
