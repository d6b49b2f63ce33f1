// The desktop entry point: parses the command line, opens the window when a display is
// there (else runs headless), runs the application, and prints the summary line.

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/LaunchOptions.h"
#include "engine/log/Log.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/FrontEnd.h"
#include "platform/desktop/InputRecording.h"
#include "platform/desktop/SdlLibraries.h"

namespace {

// Set by the signal handler only; the loop polls it between frames.
volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int) {
    g_interrupted = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    luagame::ParsedLaunchOptions parsed = luagame::ParseLaunchOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "luagame: %s\n%s", parsed.error.c_str(), luagame::LaunchUsage());
        return 2;
    }
    luagame::LaunchOptions& o = parsed.options;
    if (o.help) {
        std::fputs(luagame::LaunchUsage(), stdout);
        return 0;
    }

    std::optional<desktop::InputRecording> replay;
    uint32_t seed = std::random_device{}();
    if (!o.replayFile.empty()) {
        std::string error;
        replay = desktop::InputRecording::Load(o.replayFile, error);
        if (!replay) {
            std::fprintf(stderr, "luagame: --replay %s\n", error.c_str());
            return 2;
        }
        // A replay is the recorded run again: headless, fixed frames, its own input only.
        o.headless = true;
        if (o.autoplay) {
            engine::Log::Warning("--autoplay is ignored in a replay: the recorded taps are played");
            o.autoplay = false;
        }
        if (!o.frames && !o.seconds && replay->endFrame) {
            o.frames = *replay->endFrame;
        }
        seed = replay->seed;
    }

    desktop::SdlLibraries sdl(/*video=*/!o.headless && !o.dumpLuaApi);
    if (!sdl.ok()) {
        std::fprintf(stderr, "luagame: cannot start SDL: %s\n", sdl.error().c_str());
        return 1;
    }
    desktop::FontLibrary fonts;
    std::unique_ptr<desktop::DesktopWindow> window;
    if (!o.headless && !o.dumpLuaApi) {
        if (sdl.video()) {
            window = std::make_unique<desktop::DesktopWindow>(
                desktop::WindowOptions{o.windowWidth, o.windowHeight, o.fullscreen, "LuaGame"},
                fonts);
            if (!window->ok()) {
                engine::Log::Warning("cannot open a window (" + window->error() +
                                     "); running headless");
                window.reset();
            }
        } else {
            engine::Log::Warning("no display (" + sdl.error() + "); running headless");
        }
        o.headless = window == nullptr;
    }
    if (!o.recordFile.empty() && window) {
        // Game time then advances by the replay's fixed frame, while the window still
        // shows it at the target rate.
        o.fixedFrameTime = true;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    luagame::Application app(o);
    app.random().Seed(seed);
    app.engine().AddHook(engine::FramePhase::Events, [&app] {
        if (g_interrupted) {
            app.Quit(130);
        }
    });
    if (o.dumpLuaApi) {
        std::fputs(app.LuaApiListing().c_str(), stdout);
        return 0;
    }
    desktop::FrontEnd frontEnd(app, fonts, window.get(), std::move(replay), seed);
    app.StartGame();
    frontEnd.Start();
    int code = app.Run();
    frontEnd.Finish();
    luagame::RunSummary summary;
    summary.frames = app.engine().time().frameCount;
    if (app.fillSummary) {
        app.fillSummary(summary);
    }
    std::printf("%s\n", luagame::SummaryLine(summary).c_str());
    return code;
}
