// A warm start of the built binary: content already in the data path, from process start
// to Game.OnInitOK (a --script that returns at once ends the run there), with wall time
// and peak RSS. Reference in the same run: fork/exec of `true`, the floor any process
// start pays. WARM_START_RUNS (default 15) runs of each; medians are compared.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ChildProcess.h"

namespace fs = std::filesystem;

int main() {
    const fs::path binary = bench::LuagameBinary();
    if (binary.empty()) {
        return 1;
    }
    const int runs = bench::RunsFromEnv("WARM_START_RUNS", 15);
    const fs::path root = bench::MakeScratchFolder("warm_start_");
    if (root.empty()) {
        return 1;
    }
    const fs::path script = root / "reached.lua";
    std::ofstream(script) << "print('reached the scripts')\n";
    const std::vector<std::string> game = {binary.string(), "--headless",
                                           "--frames",      "100000",
                                           "--data-dir",    (root / "data").string(),
                                           "--prefs",       (root / "prefs.sqlite").string(),
                                           "--script",      script.string()};

    // The cold start extracts the content; every later one is warm.
    bench::ChildRun cold = bench::RunChild(game);
    if (cold.code != 0 || cold.output.find("reached the scripts") == std::string::npos) {
        std::fprintf(stderr, "the first start failed:\n%s", cold.output.c_str());
        return 1;
    }
    std::vector<double> warmMs, trueMs;
    long warmKb = 0, trueKb = 0;
    for (int i = 0; i < runs; ++i) {
        bench::ChildRun warm = bench::RunChild(game);
        const std::string& output = warm.output;
        if (warm.code != 0 || output.find("Game.OnInitOK") == std::string::npos ||
            output.find("Unpacking:") != std::string::npos) {
            std::fprintf(stderr, "a warm start did not reach Game.OnInitOK warm:\n%s",
                         output.c_str());
            return 1;
        }
        warmMs.push_back(warm.wallMs);
        warmKb = std::max(warmKb, warm.peakKb);
        bench::ChildRun bare = bench::RunChild({"true"});
        trueMs.push_back(bare.wallMs);
        trueKb = std::max(trueKb, bare.peakKb);
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    const double warm = bench::Median(warmMs);
    const double reference = bench::Median(trueMs);
    std::printf("cold start (extracts):        %8.2f ms  peak RSS %6ld KiB\n", cold.wallMs,
                cold.peakKb);
    std::printf("warm start to Game.OnInitOK:  %8.2f ms  peak RSS %6ld KiB  (median of %d)\n", warm,
                warmKb, runs);
    std::printf("reference fork/exec of true:  %8.2f ms  peak RSS %6ld KiB\n", reference, trueKb);
    std::printf("ratio warm start / true: time %.1f, peak RSS %.1f\n",
                reference > 0 ? warm / reference : 0.0,
                trueKb > 0 ? static_cast<double>(warmKb) / static_cast<double>(trueKb) : 0.0);
    const std::string note = "median of " + std::to_string(runs) + " starts";
    bench::PrintFigure({"warm start to Game.OnInitOK, time", "luagame", warm, "fork/exec of true",
                        reference, "ms", 0, note});
    bench::PrintFigure({"warm start to Game.OnInitOK, peak RSS", "luagame",
                        static_cast<double>(warmKb), "true", static_cast<double>(trueKb), "KiB", 0,
                        ""});
    return 0;
}
