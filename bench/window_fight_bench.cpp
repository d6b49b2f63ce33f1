// The fight as a player sees it: our binary in a 1080 x 1920 window on a virtual display,
// the autoplay tapping through a busy wave, against LÖVE 11 drawing its fixture scene
// (bench/love_fight_frame) with our fight's counts in a 1080 x 1920 window of its own,
// presenting every frame. Both are whole processes on displays of their own, run in
// turns (ours, LÖVE, ours, ...) WINDOW_FIGHT_RUNS times (default 5).
//
// Our frames are timed from outside: the script marks when the wave has been on screen
// for a while and again 600 frames later, and the child's CPU time (every thread, Mesa's
// too) is read from /proc at each mark. LÖVE marks the end of its warm-up and its last
// frame the same way. The figure is the medians of CPU per frame; its note the spread
// of the runs' ratios.

#include <algorithm>
#include <chrono>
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

constexpr int kFrames = 600;           // timed, on both sides
constexpr int kSettleFrames = 300;     // ours: into the fight before the timing starts
const char* kWindow = "1080x1920";     // the design's own size
const char* kScreen = "1200x2000x24";  // room for the whole window

// What our busy fight draws, counted from the draw list of a frame inside the timed
// span: the hero and 8 monsters, each a skeleton of a picture and a circle with a
// shadow, an HP bar (back and front) and its HP text; the float and skill texts; the
// HUD's plates, markers, hint and pause button and their texts. The backdrop (sky,
// hills, ground) covers the design about once, so LÖVE draws one full-screen panel.
const bench::SceneCounts kOurFight{
    /*figures=*/9,  /*partsPerFigure=*/5, /*floatingTexts=*/12, /*hudImages=*/7,
    /*hudTexts=*/8, /*textSize=*/40,      /*hudTextSize=*/48,   /*panels=*/1};

// A busy wave from the first level on: seven groups of the hardest templates at once,
// handed out by the game's own wave handler.
const char* kFightScript = R"(local busy = "14|0,15|0,13|0,8|0,9|0,10|0,12|0"
Combat.WaveFor = function() return busy end
Game.PlayNow()
for _ = 1, SETTLE do coroutine.yield() end
Util.Log("bench: timed frames start")
for _ = 1, FRAMES do coroutine.yield() end
Util.Log("bench: timed frames end")
)";

struct Timed {
    bool ok = false;
    double cpuPerFrameMs = 0;
    double wallPerFrameMs = 0;
    long peakKb = 0;
};

// Runs `args` and times the frames between the output marks `first` and `last`.
Timed RunTimed(const char* what, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const std::string& first,
               const std::string& last, int frames) {
    double cpu0 = -1, cpu1 = -1;
    double wall0 = -1, wall1 = -1;
    const auto start = std::chrono::steady_clock::now();
    auto now = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    bench::ChildRun run = bench::RunChild(args, env, "", [&](pid_t pid, const std::string& output) {
        if (cpu0 < 0 && output.find(first) != std::string::npos) {
            cpu0 = bench::ProcessCpuMs(pid);
            wall0 = now();
        }
        if (cpu0 >= 0 && cpu1 < 0 && output.find(last) != std::string::npos) {
            cpu1 = bench::ProcessCpuMs(pid);
            wall1 = now();
        }
    });
    Timed t;
    t.peakKb = run.peakKb;
    t.ok = run.code == 0 && cpu0 >= 0 && cpu1 > cpu0;
    if (!t.ok) {
        std::string tail =
            run.output.size() > 3000 ? run.output.substr(run.output.size() - 3000) : run.output;
        std::fprintf(stderr, "%s failed (exit %d, marks %s):\n%s\n", what, run.code,
                     cpu0 < 0 ? "none" : "one", tail.c_str());
        return t;
    }
    t.cpuPerFrameMs = (cpu1 - cpu0) / frames;
    t.wallPerFrameMs = (wall1 - wall0) / frames;
    return t;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

std::string Spread(const std::vector<double>& values) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f-%.2f", *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

}  // namespace

int main() {
    const fs::path binary = bench::LuagameBinary();
    if (binary.empty()) {
        return 1;
    }
    if (std::system("command -v love >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "love is not installed (scripts/setup installs it)\n");
        return 1;
    }
    const int runs = bench::RunsFromEnv("WINDOW_FIGHT_RUNS", 5);
    const fs::path root = bench::MakeScratchFolder("window_fight_");
    if (root.empty()) {
        return 1;
    }
    const fs::path script = root / "fight.lua";
    {
        std::ofstream out(script);
        out << Replace(Replace(kFightScript, "SETTLE", std::to_string(kSettleFrames)), "FRAMES",
                       std::to_string(kFrames));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", script.c_str());
            return 1;
        }
    }
    testsupport::XvfbDisplay ourDisplay(kScreen);
    testsupport::XvfbDisplay loveDisplay(kScreen);
    if (!ourDisplay.available() || !loveDisplay.available()) {
        std::fprintf(stderr, "Xvfb is not installed (scripts/setup installs it)\n");
        return 1;
    }
    const std::vector<std::string> ours = {binary.string(), "--autoplay",
                                           "--window",      kWindow,
                                           "--script",      script.string(),
                                           "--data-dir",    (root / "data").string(),
                                           "--prefs",       (root / "prefs.sqlite").string()};
    const bench::SceneCounts& c = kOurFight;
    const std::vector<std::string> love = {"love",
                                           LUAGAME_SOURCE_DIR "/bench/love_fight_frame",
                                           std::to_string(kFrames),
                                           std::to_string(c.figures),
                                           std::to_string(c.partsPerFigure),
                                           std::to_string(c.floatingTexts),
                                           std::to_string(c.hudImages),
                                           std::to_string(c.hudTexts),
                                           std::to_string(c.textSize),
                                           std::to_string(c.hudTextSize),
                                           desktop::FontLibrary::FindDefaultFont(),
                                           std::to_string(c.panels),
                                           "window"};
    // The first start extracts the content; the timed ones are warm.
    bench::ChildRun cold =
        bench::RunChild({binary.string(), "--headless", "--frames", "2", "--data-dir",
                         (root / "data").string(), "--prefs", (root / "prefs.sqlite").string()});
    if (cold.code != 0) {
        std::fprintf(stderr, "the first (extracting) start failed:\n%s\n", cold.output.c_str());
        return 1;
    }

    std::vector<double> ratios, ourCpu, loveCpu, ourWall, loveWall, rssRatios;
    long ourPeak = 0, lovePeak = 0;
    for (int i = 0; i < runs; ++i) {
        Timed a = RunTimed("our fight in the window", ours, {"DISPLAY=" + ourDisplay.display()},
                           "bench: timed frames start", "bench: timed frames end", kFrames);
        Timed b = RunTimed("LOVE's scene in the window", love, {"DISPLAY=" + loveDisplay.display()},
                           "love-warm", "love-frame ", kFrames);
        if (!a.ok || !b.ok) {
            return 1;
        }
        std::printf(
            "run %d: ours %.2f ms cpu a frame (%.2f ms wall, %ld KiB), LOVE %.2f ms cpu "
            "(%.2f ms wall, %ld KiB): %.2f\n",
            i + 1, a.cpuPerFrameMs, a.wallPerFrameMs, a.peakKb, b.cpuPerFrameMs, b.wallPerFrameMs,
            b.peakKb, a.cpuPerFrameMs / b.cpuPerFrameMs);
        ratios.push_back(a.cpuPerFrameMs / b.cpuPerFrameMs);
        rssRatios.push_back(static_cast<double>(a.peakKb) / static_cast<double>(b.peakKb));
        ourCpu.push_back(a.cpuPerFrameMs);
        loveCpu.push_back(b.cpuPerFrameMs);
        ourWall.push_back(a.wallPerFrameMs);
        loveWall.push_back(b.wallPerFrameMs);
        ourPeak = std::max(ourPeak, a.peakKb);
        lovePeak = std::max(lovePeak, b.peakKb);
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    std::printf("ours: %.2f ms cpu a frame (median of %d; %s), paced at 60 fps: %.2f ms wall\n",
                bench::Median(ourCpu), runs, Spread(ourCpu).c_str(), bench::Median(ourWall));
    std::printf("LOVE 11: %.2f ms cpu a frame (median; %s), unpaced: %.2f ms wall\n",
                bench::Median(loveCpu), Spread(loveCpu).c_str(), bench::Median(loveWall));
    std::printf(
        "LOVE counts: %d figures x %d parts, %d texts, %d HUD images, %d HUD texts, "
        "%d full-screen panel(s)\n",
        c.figures, c.partsPerFigure, c.floatingTexts, c.hudImages, c.hudTexts, c.panels);
    const std::string note = "1080x1920 windows on Xvfb (Mesa software GL), whole processes, " +
                             std::to_string(kFrames) + " frames in a busy fight, median of " +
                             std::to_string(runs) + " interleaved runs; ratios " + Spread(ratios);
    bench::PrintFigure({"the fight in a 1080x1920 window, CPU a frame", "luagame",
                        bench::Median(ourCpu), "LOVE 11, our counts", bench::Median(loveCpu), "ms",
                        0.5, note});
    bench::PrintFigure({"the fight in a 1080x1920 window, peak RSS", "luagame",
                        static_cast<double>(ourPeak), "LOVE 11, our counts",
                        static_cast<double>(lovePeak), "KiB", 0,
                        "largest of the runs; ratios " + Spread(rssRatios)});
    return 0;
}
