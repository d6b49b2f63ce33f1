// The whole game as a player runs it, each case a child process measured with wait4:
//  - a 10-minute autoplay run headless (--seconds 600 of game time): peak RSS and CPU;
//  - 600 frames of the fight in a window on a virtual display, against LÖVE 11 drawing
//    the desktop frame benchmark's fight scene (bench/love_fight_frame) for 600 frames on
//    a virtual display of its own: peak RSS, CPU and wall time of each whole process;
//  - a warm start to the first drawn menu frame in the window, against LÖVE reaching the
//    first drawn frame of that scene (bench/game_session_bench_love runs the scene and
//    stops after its first frame). GAME_SESSION_RUNS (default 5) starts of each; medians.
// The headless start to Game.OnInitOK is measured by warm_start_bench.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ChildProcess.h"
#include "LoveReference.h"
#include "platform/desktop/FontLibrary.h"

namespace {

namespace fs = std::filesystem;

// The desktop frame benchmark's worst-case fight frame, so both sides draw the same scene.
const bench::SceneCounts kScene{10, 12, 10, 4, 3, 60, 48};
constexpr int kWindowFrames = 600;

using Sample = bench::ChildRun;

std::string Tail(const std::string& text) {
    return text.size() > 3000 ? "..." + text.substr(text.size() - 3000) : text;
}

bool Failed(const char* what, const Sample& s, const std::string& mustHave = "") {
    bool failed =
        s.code != 0 || (!mustHave.empty() && s.output.find(mustHave) == std::string::npos);
    if (failed) {
        std::fprintf(stderr, "%s failed (exit %d):\n%s\n", what, s.code, Tail(s.output).c_str());
    }
    return failed;
}

// The scene's arguments after the game folder (see bench/love_fight_frame/main.lua).
std::vector<std::string> LoveArgs(const std::string& dir, int frames, const std::string& font) {
    const bench::SceneCounts& c = kScene;
    return {"love",
            dir,
            std::to_string(frames),
            std::to_string(c.figures),
            std::to_string(c.partsPerFigure),
            std::to_string(c.floatingTexts),
            std::to_string(c.hudImages),
            std::to_string(c.hudTexts),
            std::to_string(c.textSize),
            std::to_string(c.hudTextSize),
            font};
}

void PrintSample(const char* what, const Sample& s) {
    std::printf("%-44s wall %9.1f ms  cpu %9.1f ms  peak RSS %7ld KiB\n", what, s.wallMs, s.cpuMs,
                s.peakKb);
}

}  // namespace

int main() {
    const fs::path binary = bench::LuagameBinary();
    if (binary.empty()) {
        return 1;
    }
    const int runs = bench::RunsFromEnv("GAME_SESSION_RUNS", 5);
    const fs::path root = bench::MakeScratchFolder("game_session_");
    if (root.empty()) {
        return 1;
    }
    const std::vector<std::string> scratch = {"--data-dir", (root / "data").string(), "--prefs",
                                              (root / "prefs.sqlite").string()};
    auto game = [&](std::vector<std::string> args) {
        args.insert(args.begin(), binary.string());
        args.insert(args.end(), scratch.begin(), scratch.end());
        return args;
    };
    auto script = [&](const char* name, const char* text) {
        const fs::path path = root / name;
        std::ofstream(path) << text;
        return path.string();
    };
    // Into the fight as the menu's Play does, then the fight's frames with autoplay tapping.
    const std::string fightScript = script("fight.lua",
                                           "Game.PlayNow()\n"
                                           "for _ = 1, 600 do coroutine.yield() end\n");
    // Waits for the menu, then one frame more so a frame with it has been drawn.
    const std::string menuScript = script("menu.lua",
                                          "while not Ui.IsOpen('Menu') do coroutine.yield() end\n"
                                          "coroutine.yield()\n"
                                          "Util.Log('bench: menu drawn')\n");
    int failures = 0;

    // The cold start extracts the content; every later start is warm.
    Sample cold = bench::RunChild(game({"--headless", "--frames", "2"}), {});
    if (Failed("the first (extracting) start", cold)) {
        return 1;
    }

    // A 10-minute autoplay headless.
    Sample autoplay = bench::RunChild(game({"--headless", "--autoplay", "--seconds", "600"}), {});
    failures += Failed("the 10-minute autoplay", autoplay, "\"summary\"");
    long frames = 0, level = 0;
    if (size_t at = autoplay.output.rfind("{\"summary\":"); at != std::string::npos) {
        std::sscanf(autoplay.output.c_str() + at, "{\"summary\":{\"frames\":%ld,\"level\":%ld",
                    &frames, &level);
    }

    const std::string font = desktop::FontLibrary::FindDefaultFont();
    const std::string loveFrames = LUAGAME_SOURCE_DIR "/bench/love_fight_frame";
    const std::string loveFirst = LUAGAME_SOURCE_DIR "/bench/game_session_bench_love";
    bool haveLove = std::system("command -v love >/dev/null 2>&1") == 0;
    testsupport::XvfbDisplay ourDisplay;
    testsupport::XvfbDisplay loveDisplay;
    if (!ourDisplay.available() || !loveDisplay.available()) {
        std::fprintf(stderr, "Xvfb is not installed (scripts/setup installs it)\n");
        return 1;
    }
    if (!haveLove) {
        std::fprintf(stderr, "love is not installed (scripts/setup installs it)\n");
    }
    const std::vector<std::string> ourEnv = {"DISPLAY=" + ourDisplay.display()};
    const std::vector<std::string> loveEnv = {"DISPLAY=" + loveDisplay.display()};

    // 600 frames of the fight in the window, and LÖVE's scene for as many frames.
    Sample window = bench::RunChild(game({"--autoplay", "--script", fightScript}), ourEnv);
    failures += Failed("600 fight frames in the window", window);
    Sample love;
    double loveFrameMs = 0;
    if (haveLove) {
        love = bench::RunChild(LoveArgs(loveFrames, kWindowFrames, font), loveEnv);
        failures += Failed("LOVE's 600 frames", love, "love-frame ");
        if (size_t at = love.output.find("love-frame "); at != std::string::npos) {
            std::sscanf(love.output.c_str() + at, "love-frame {\"frames\":%*d,\"wall_ms\":%lf",
                        &loveFrameMs);
        }
    }

    // Warm starts to the first drawn frame, alternating so load moves both alike.
    std::vector<double> ourStart, loveStart;
    long ourStartKb = 0, loveStartKb = 0;
    for (int i = 0; i < runs && failures == 0; ++i) {
        Sample ours = bench::RunChild(game({"--script", menuScript}), ourEnv, "bench: menu drawn");
        if (Failed("a warm start to the menu", ours, "bench: menu drawn") ||
            ours.output.find("Unpacking:") != std::string::npos) {
            ++failures;
            break;
        }
        ourStart.push_back(ours.markMs);
        ourStartKb = std::max(ourStartKb, ours.peakKb);
        if (haveLove) {
            Sample first =
                bench::RunChild(LoveArgs(loveFirst, 1, font), loveEnv, "love-first-frame");
            if (Failed("LOVE's first frame", first, "love-first-frame")) {
                ++failures;
                break;
            }
            loveStart.push_back(first.markMs);
            loveStartKb = std::max(loveStartKb, first.peakKb);
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    std::printf("10-minute autoplay headless: %ld frames, level %ld reached\n", frames, level);
    PrintSample("10-minute autoplay headless (whole process)", autoplay);
    PrintSample("600 fight frames in the window", window);
    if (haveLove) {
        PrintSample("LOVE 11 scene, 600 frames (whole process)", love);
        std::printf("LOVE 11 drawing alone: %.2f ms a frame\n", loveFrameMs);
    }
    if (!ourStart.empty()) {
        std::printf(
            "warm start to the first drawn menu frame: %.1f ms (median of %zu), peak "
            "RSS %ld KiB\n",
            bench::Median(ourStart), ourStart.size(), ourStartKb);
    }
    if (!loveStart.empty()) {
        std::printf(
            "LOVE 11 start to its first drawn frame:   %.1f ms (median of %zu), peak "
            "RSS %ld KiB\n",
            bench::Median(loveStart), loveStart.size(), loveStartKb);
    }
    if (haveLove && failures == 0) {
        const std::string lv = "LOVE 11, 600 frames of the scene";
        bench::PrintFigure({"600 fight frames in the window, CPU", "luagame", window.cpuMs, lv,
                            love.cpuMs, "ms", 0, "whole processes, start-up included"});
        bench::PrintFigure({"600 fight frames in the window, peak RSS", "luagame",
                            static_cast<double>(window.peakKb), lv,
                            static_cast<double>(love.peakKb), "KiB", 0, ""});
        if (frames > 0) {
            bench::PrintFigure({"10-minute autoplay headless, CPU a frame", "luagame",
                                autoplay.cpuMs * 1000 / static_cast<double>(frames), lv,
                                love.cpuMs * 1000 / kWindowFrames, "us", 0,
                                "whole processes over their frames; ours are not drawn"});
        }
        bench::PrintFigure({"10-minute autoplay headless, peak RSS", "luagame",
                            static_cast<double>(autoplay.peakKb), lv,
                            static_cast<double>(love.peakKb), "KiB", 0, ""});
        bench::PrintFigure({"warm start to the first drawn frame", "luagame (menu)",
                            bench::Median(ourStart), "LOVE 11 (the scene)",
                            bench::Median(loveStart), "ms", 0,
                            "window on Xvfb; ours to within a frame"});
    }
    return failures == 0 ? 0 : 1;
}
