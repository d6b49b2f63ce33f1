// The desktop entry point: parses the command line, runs the application, and prints
// the summary line of a headless run.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/LaunchOptions.h"
#include "engine/log/Log.h"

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
    if (parsed.options.help) {
        std::fputs(luagame::LaunchUsage(), stdout);
        return 0;
    }
    if (!parsed.options.headless) {
        engine::Log::Info("no desktop window front end in this build yet; running headless");
        parsed.options.headless = true;
    }
    const auto& o = parsed.options;
    if (o.autoplay || !o.screenshotFile.empty() || !o.recordFile.empty() || !o.replayFile.empty()) {
        engine::Log::Warning(
            "--autoplay, --screenshot, --record and --replay are not available in this build yet");
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    luagame::Application app(parsed.options);
    app.engine().AddHook(engine::FramePhase::Events, [&app] {
        if (g_interrupted) {
            app.Quit(130);
        }
    });
    if (o.dumpLuaApi) {
        std::fputs(app.LuaApiListing().c_str(), stdout);
        return 0;
    }
    app.StartGame();
    int code = app.Run();
    luagame::RunSummary summary;
    summary.frames = app.engine().time().frameCount;
    if (app.fillSummary) {
        app.fillSummary(summary);
    }
    std::printf("%s\n", luagame::SummaryLine(summary).c_str());
    return code;
}
