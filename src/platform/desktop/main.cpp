// The desktop entry point: parses the command line, opens the window when a display is
// there (else runs headless), runs the application, and prints the summary line.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/InputRecording.h"
#include "app/LaunchOptions.h"
#include "app/StopSignals.h"
#include "autoplay/AutoPlayer.h"
#include "engine/log/Log.h"
#include "platform/desktop/DevConsole.h"
#include "platform/desktop/FrontEnd.h"
#include "platform/desktop/LiveLoop.h"
#include "platform/desktop/WindowLibrary.h"

int main(int argc, char** argv) {
    // Whatever goes to stdout (the summary, listings) is out line by line, so a kill
    // loses no line already printed; the log itself writes to unbuffered stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    luagame::ParsedLaunchOptions parsed = luagame::ParseLaunchOptions(args);
    if (parsed.error.empty() && !parsed.options.help) {
        parsed.error = luagame::CheckLaunchFiles(parsed.options);
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "luagame: %s\n%s", parsed.error.c_str(), luagame::LaunchUsage());
        return 2;
    }
    luagame::LaunchOptions& o = parsed.options;
    if (o.help) {
        std::fputs(luagame::LaunchUsage(), stdout);
        return 0;
    }

    std::optional<luagame::InputRecording> replay;
    uint32_t seed = std::random_device{}();
    if (!o.replayFile.empty()) {
        std::string error;
        replay = luagame::InputRecording::Load(o.replayFile, error);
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
        // A recording cut short (the run was killed) has no end line: it plays to its
        // last event.
        if (!o.frames && !o.seconds) {
            o.frames = replay->LastFrame();
        }
        seed = replay->seed;
    }

    // SDL and all it needs are loaded only for a window or a screenshot; declared first,
    // so that it goes last.
    desktop::WindowLibraryLoader windowLibrary;
    std::unique_ptr<desktop::WindowSession> window;
    if (!o.headless && !o.dumpLuaApi) {
        std::string error;
        if (desktop::WindowLibrary* library = windowLibrary.Get(error)) {
            window = library->OpenWindow(
                desktop::WindowOptions{o.windowWidth, o.windowHeight, o.fullscreen, "LuaGame"},
                error);
        }
        if (!window) {
            engine::Log::Warning(error + "; running headless");
        }
        o.headless = window == nullptr;
    }
    if (!o.recordFile.empty() && window) {
        // Game time then advances by the replay's fixed frame, while the window still
        // shows it at the target rate.
        o.fixedFrameTime = true;
    }
    luagame::Application app(o);
    app.random().Seed(seed);
    // Attached before the front end, so its frame hooks run before the front end's.
    std::optional<autoplay::AutoPlayer> player;
    if (o.autoplay) {
        player.emplace(app);
    }
    if (o.dumpLuaApi) {
        std::fputs(app.LuaApiListing().c_str(), stdout);
        return 0;
    }
    // SIGINT and SIGTERM end even a frame that never finishes, with the summary printed.
    luagame::StopSignals stop(app, [&app] { return luagame::SummaryLine(app.LastFrameSummary()); });
    if (std::string busy = app.LockDataPath(); !busy.empty()) {
        std::fprintf(stderr, "luagame: %s; this start exits\n", busy.c_str());
        return 1;
    }
    // Sound for a window only: a headless run (tests, replays) keeps the null back end.
    if (window) {
        window->OpenAudio(app);
    }
    desktop::FrontEnd frontEnd(
        app, window.get(),
        [&windowLibrary](std::string& error) { return windowLibrary.Get(error); },
        std::move(replay), seed);
    std::unique_ptr<desktop::LiveLoop> live;
    if (o.watch) {
        live = std::make_unique<desktop::LiveLoop>(app, o.watchDir);
        if (!live->error().empty()) {
            std::fprintf(stderr, "luagame: %s\n", live->error().c_str());
            return 2;
        }
        live->Start();
    }
    std::unique_ptr<desktop::DevConsole> console;
    if (o.console) {
        console = std::make_unique<desktop::DevConsole>(app);
    }
    app.StartGame();
    frontEnd.Start();
    int code = app.Run();
    stop.Disarm();
    const bool recorded = frontEnd.Finish();
    if (code == 0 && (!recorded || frontEnd.screenshotFailed())) {
        code = 1;
    }
    std::printf("%s\n", luagame::SummaryLine(app.Summary()).c_str());
    return code;
}
