#include "platform/web/WebHost.h"

#include <emscripten.h>

#include <cstdio>

#include "engine/log/Log.h"
#include "platform/desktop/MixerAudio.h"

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

WebHost::WebHost(luagame::LaunchOptions options, uint32_t seed) : sdl_(/*video=*/true) {
    if (!sdl_.ok() || !sdl_.video()) {
        error_ = "cannot start SDL: " + sdl_.error();
        return;
    }
    // The canvas follows the page (CSS size); SDL sizes its pixels by the device pixel ratio.
    window_ = std::make_unique<desktop::DesktopWindow>(
        desktop::WindowOptions{options.windowWidth, options.windowHeight, false, "LuaGame"},
        fonts_);
    if (!window_->ok()) {
        error_ = "cannot draw on the canvas: " + window_->error();
        return;
    }
    app_ = std::make_unique<luagame::Application>(std::move(options));
    app_->random().Seed(seed);
    if (std::string busy = app_->LockDataPath(); !busy.empty()) {
        error_ = busy;
        return;
    }
    auto mixer = std::make_unique<desktop::MixerAudio>();
    desktop::MixerAudio* mixerRef = nullptr;
    if (mixer->ok()) {
        mixerRef = mixer.get();
        app_->audio().SetBackend(std::move(mixer));
    } else {
        engine::Log::Warning("no audio (" + mixer->error() + "); the game plays in silence");
    }
    front_end_ = std::make_unique<desktop::FrontEnd>(*app_, fonts_, window_.get(), std::nullopt,
                                                     seed, mixerRef);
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
    if (!app_->RunFrame()) {
        return false;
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
    std::printf("%s\n", luagame::SummaryLine(app_->Summary()).c_str());
    std::fflush(stdout);
    TellPage("finished", frames_);
}

}  // namespace web
