// The browser entry point: the page's arguments (after the web defaults: the data path and
// the preferences in the IndexedDB-backed /data, the packaged files preloaded at /), one
// WebHost, and the browser's animation frame as the frame loop.

#include <emscripten.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/LaunchOptions.h"
#include "app/InputRecording.h"
#include "platform/web/WebHost.h"

namespace {

void RunFrame(void* context) {
    auto& host = *static_cast<web::WebHost*>(context);
    if (!host.Frame()) {
        host.Finish();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = {"--data-dir", "/data/content",
                                     "--prefs",    "/data/prefs.sqlite",
                                     "--settings", "/config/settings.json"};
    uint32_t seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A fixed seed makes a fight repeatable (tests, benchmarks).
        if (arg == "--seed" && i + 1 < argc) {
            const std::string value = argv[++i];
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || end != value.data() + value.size()) {
                std::fprintf(stderr, "luagame: --seed needs a whole number, not '%s'\n",
                             value.c_str());
                return 2;
            }
            continue;
        }
        args.push_back(arg);
    }
    luagame::ParsedLaunchOptions parsed = luagame::ParseLaunchOptions(args);
    luagame::LaunchOptions& o = parsed.options;
    std::optional<luagame::InputRecording> replay;
    if (parsed.error.empty() && !o.replayFile.empty()) {
        // A replay is the recorded run again, as on the desktop: from a fresh data path and
        // preferences (in memory, not the player's), its seed, fixed frames, no drawing.
        replay = luagame::InputRecording::Load(o.replayFile, parsed.error);
        if (replay) {
            o.dataDir = "/tmp/replay/content";
            o.prefsFile = "/tmp/replay/prefs.sqlite";
            std::error_code ec;
            std::filesystem::create_directories("/tmp/replay", ec);
            o.headless = true;
            o.autoplay = false;
            if (!o.frames && !o.seconds && replay->endFrame) {
                o.frames = *replay->endFrame;
            }
            seed = replay->seed;
        }
    }
    if (parsed.error.empty()) {
        parsed.error = luagame::CheckLaunchFiles(o);
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "luagame: %s\n", parsed.error.c_str());
        return 2;
    }
    // Lives as long as the page. Not a local of main: the main loop leaves main by a JS
    // exception, and with WebAssembly exceptions that unwinding runs main's destructors.
    auto* host = new web::WebHost(std::move(o), seed, std::move(replay));
    if (!host->error().empty()) {
        std::fprintf(stderr, "luagame: %s\n", host->error().c_str());
        delete host;
        return 1;
    }
    emscripten_set_main_loop_arg(&RunFrame, host, 0, /*simulate_infinite_loop=*/1);
    return 0;
}
