// The whole game as a player runs it, each case a child process measured with wait4:
//  - warm headless runs of 600 frames (and 6,000, for how the cost grows) against LÖVE 11
//    headless (bench/game_session_bench_love_headless: no window, graphics, audio, sound,
//    joystick or physics module; it quits after as many updates): CPU and peak RSS of the
//    whole processes, alternating ours and LÖVE's;
//  - a 10-minute autoplay run headless (--seconds 600 of game time), printed;
//  - a warm start to the first drawn menu frame in the window, against LÖVE reaching the
//    first drawn frame of the desktop frame benchmark's scene (bench/game_session_bench_love
//    runs it and stops after its first frame), each on a virtual display of its own.
// GAME_SESSION_RUNS (default 9) runs of each; medians, with min-max in the notes.
// The headless start to Game.OnInitOK is measured by warm_start_bench.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
constexpr int kHeadlessFrames = 600;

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

// The values of repeated runs: their median, and min-max for the notes.
struct Runs {
    std::vector<double> values;
    double median() const { return bench::Median(values); }
    std::string spread(const char* unit) const {
        if (values.empty()) {
            return "";
        }
        auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        char text[96];
        std::snprintf(text, sizeof text, "%.5g-%.5g %s", *lo, *hi, unit);
        return text;
    }
};

// Ours against LÖVE headless over the same number of frames, alternating run by run.
struct HeadlessPair {
    Runs ourCpu, ourKb, loveCpu, loveKb, ratioCpu, ratioKb;
};

std::string RatioSpread(const Runs& ratios) {
    if (ratios.values.empty()) {
        return "";
    }
    auto [lo, hi] = std::minmax_element(ratios.values.begin(), ratios.values.end());
    char text[64];
    std::snprintf(text, sizeof text, "ratio of each pair %.2f-%.2f", *lo, *hi);
    return text;
}

}  // namespace

int main() {
    const fs::path binary = bench::LuagameBinary();
    if (binary.empty()) {
        return 1;
    }
    const int runs = bench::RunsFromEnv("GAME_SESSION_RUNS", 9);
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
    // Waits for the menu, then one frame more so a frame with it has been drawn.
    const fs::path menuScript = root / "menu.lua";
    std::ofstream(menuScript) << "while not Ui.IsOpen('Menu') do coroutine.yield() end\n"
                                 "coroutine.yield()\n"
                                 "Util.Log('bench: menu drawn')\n";
    int failures = 0;

    // The cold start extracts the content; every later start is warm.
    Sample cold = bench::RunChild(game({"--headless", "--frames", "2"}), {});
    if (Failed("the first (extracting) start", cold)) {
        return 1;
    }

    const bool haveLove = std::system("command -v love >/dev/null 2>&1") == 0;
    if (!haveLove) {
        std::fprintf(stderr, "love is not installed (scripts/setup installs it)\n");
    }
    const std::string loveHeadless = LUAGAME_SOURCE_DIR "/bench/game_session_bench_love_headless";

    // Warm headless runs, ours then LÖVE's, so load moves both alike.
    std::map<int, HeadlessPair> headless;
    for (int frames : {kHeadlessFrames, 10 * kHeadlessFrames}) {
        HeadlessPair& pair = headless[frames];
        const std::string count = std::to_string(frames);
        for (int i = 0; i < runs && failures == 0; ++i) {
            Sample ours = bench::RunChild(game({"--headless", "--frames", count}), {});
            if (Failed("a warm headless run", ours, "{\"summary\":{\"frames\":" + count) ||
                ours.output.find("Unpacking:") != std::string::npos) {
                ++failures;
                break;
            }
            pair.ourCpu.values.push_back(ours.cpuMs);
            pair.ourKb.values.push_back(static_cast<double>(ours.peakKb));
            if (!haveLove) {
                continue;
            }
            Sample love = bench::RunChild({"love", loveHeadless, count}, {});
            if (Failed("LOVE headless", love, "love-headless " + count)) {
                ++failures;
                break;
            }
            pair.loveCpu.values.push_back(love.cpuMs);
            pair.loveKb.values.push_back(static_cast<double>(love.peakKb));
            if (love.cpuMs > 0 && love.peakKb > 0) {
                pair.ratioCpu.values.push_back(ours.cpuMs / love.cpuMs);
                pair.ratioKb.values.push_back(static_cast<double>(ours.peakKb) /
                                              static_cast<double>(love.peakKb));
            }
        }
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
    const std::string loveFirst = LUAGAME_SOURCE_DIR "/bench/game_session_bench_love";
    testsupport::XvfbDisplay ourDisplay;
    testsupport::XvfbDisplay loveDisplay;
    if (!ourDisplay.available() || !loveDisplay.available()) {
        std::fprintf(stderr, "Xvfb is not installed (scripts/setup installs it)\n");
        return 1;
    }
    const std::vector<std::string> ourEnv = {"DISPLAY=" + ourDisplay.display()};
    const std::vector<std::string> loveEnv = {"DISPLAY=" + loveDisplay.display()};

    // Warm starts to the first drawn frame, alternating so load moves both alike.
    Runs ourStart, loveStart, startRatio;
    long ourStartKb = 0, loveStartKb = 0;
    for (int i = 0; i < runs && failures == 0; ++i) {
        Sample ours =
            bench::RunChild(game({"--script", menuScript.string()}), ourEnv, "bench: menu drawn");
        if (Failed("a warm start to the menu", ours, "bench: menu drawn") ||
            ours.output.find("Unpacking:") != std::string::npos) {
            ++failures;
            break;
        }
        ourStart.values.push_back(ours.markMs);
        ourStartKb = std::max(ourStartKb, ours.peakKb);
        if (haveLove) {
            Sample first =
                bench::RunChild(LoveArgs(loveFirst, 1, font), loveEnv, "love-first-frame");
            if (Failed("LOVE's first frame", first, "love-first-frame")) {
                ++failures;
                break;
            }
            loveStart.values.push_back(first.markMs);
            loveStartKb = std::max(loveStartKb, first.peakKb);
            if (first.markMs > 0) {
                startRatio.values.push_back(ours.markMs / first.markMs);
            }
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    for (const auto& [count, pair] : headless) {
        std::printf(
            "%5d headless frames: luagame cpu %6.1f ms (%s), peak RSS %6.0f KiB (%s); "
            "LOVE 11 headless cpu %6.1f ms (%s), peak RSS %6.0f KiB (%s)\n",
            count, pair.ourCpu.median(), pair.ourCpu.spread("ms").c_str(), pair.ourKb.median(),
            pair.ourKb.spread("KiB").c_str(), pair.loveCpu.median(),
            pair.loveCpu.spread("ms").c_str(), pair.loveKb.median(),
            pair.loveKb.spread("KiB").c_str());
    }
    const HeadlessPair& once = headless[kHeadlessFrames];
    const HeadlessPair& tenfold = headless[10 * kHeadlessFrames];
    if (once.ourCpu.median() > 0 && tenfold.ourCpu.median() > 0) {
        std::printf(
            "10x the frames (600 -> 6000): luagame cpu x%.2f (%.1f us a further frame), LOVE 11 "
            "headless cpu x%.2f\n",
            tenfold.ourCpu.median() / once.ourCpu.median(),
            (tenfold.ourCpu.median() - once.ourCpu.median()) * 1000 / (9.0 * kHeadlessFrames),
            once.loveCpu.median() > 0 ? tenfold.loveCpu.median() / once.loveCpu.median() : 0.0);
    }
    std::printf("10-minute autoplay headless: %ld frames, level %ld reached\n", frames, level);
    PrintSample("10-minute autoplay headless (whole process)", autoplay);
    if (frames > 0) {
        std::printf("10-minute autoplay headless: %.1f us CPU a frame, start-up included\n",
                    autoplay.cpuMs * 1000 / static_cast<double>(frames));
    }
    if (!ourStart.values.empty()) {
        std::printf(
            "warm start to the first drawn menu frame: %.1f ms (median of %zu, %s), peak "
            "RSS %ld KiB\n",
            ourStart.median(), ourStart.values.size(), ourStart.spread("ms").c_str(), ourStartKb);
    }
    if (!loveStart.values.empty()) {
        std::printf(
            "LOVE 11 start to its first drawn frame:   %.1f ms (median of %zu, %s), peak "
            "RSS %ld KiB\n",
            loveStart.median(), loveStart.values.size(), loveStart.spread("ms").c_str(),
            loveStartKb);
    }
    if (haveLove && failures == 0) {
        const std::string lv = "LOVE 11 headless";
        for (const auto& [count, pair] : headless) {
            const std::string frames = std::to_string(count) + " frames";
            const std::string n = "median of " + std::to_string(pair.ourCpu.values.size());
            bench::PrintFigure(
                {"warm start + " + frames + " headless, CPU", "luagame", pair.ourCpu.median(), lv,
                 pair.loveCpu.median(), "ms", count == kHeadlessFrames ? 0.5 : 0,
                 "whole processes, alternating; " + n + "; " + RatioSpread(pair.ratioCpu)});
            bench::PrintFigure({"warm start + " + frames + " headless, peak RSS", "luagame",
                                pair.ourKb.median(), lv, pair.loveKb.median(), "KiB",
                                count == kHeadlessFrames ? 0.8 : 0,
                                n + "; " + RatioSpread(pair.ratioKb)});
        }
        bench::PrintFigure(
            {"warm start to the first drawn frame", "luagame (menu)", ourStart.median(),
             "LOVE 11 (the scene)", loveStart.median(), "ms", 1.0,
             "window on Xvfb, alternating; ours to within a frame; " + RatioSpread(startRatio)});
    }
    return failures == 0 ? 0 : 1;
}
