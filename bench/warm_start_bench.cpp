// A warm start of the built binary: content already in the data path, from process start
// to Game.OnInitOK (a --script that returns at once ends the run there), with wall time
// and peak RSS. Reference in the same run: fork/exec of `true`, the floor any process
// start pays. WARM_START_RUNS (default 15) runs of each; medians are compared.

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchReport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double ms = 0;
    long peakKb = 0;
    int code = -1;
};

// Runs argv with stdout and stderr into `log`; wall time and the child's peak RSS.
Sample Spawn(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Sample sample;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return sample;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    sample.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    sample.peakKb = usage.ru_maxrss;
    sample.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return sample;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main() {
    std::error_code ec;
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec).parent_path() / "luagame";
    if (!fs::exists(binary)) {
        std::fprintf(stderr, "no luagame binary at %s\n", binary.c_str());
        return 1;
    }
    const char* runsText = std::getenv("WARM_START_RUNS");
    const int runs = std::max(1, runsText ? std::atoi(runsText) : 15);
    std::string pattern = (fs::temp_directory_path() / "warm_start_XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path script = root / "reached.lua";
    std::ofstream(script) << "print('reached the scripts')\n";
    const fs::path log = root / "log";
    const std::vector<std::string> game = {binary.string(), "--headless",
                                           "--frames",      "100000",
                                           "--data-dir",    (root / "data").string(),
                                           "--prefs",       (root / "prefs.sqlite").string(),
                                           "--script",      script.string()};

    // The cold start extracts the content; every later one is warm.
    Sample cold = Spawn(game, log);
    if (cold.code != 0 || Read(log).find("reached the scripts") == std::string::npos) {
        std::fprintf(stderr, "the first start failed:\n%s", Read(log).c_str());
        return 1;
    }
    std::vector<double> warmMs, trueMs;
    long warmKb = 0, trueKb = 0;
    for (int i = 0; i < runs; ++i) {
        Sample warm = Spawn(game, log);
        const std::string output = Read(log);
        if (warm.code != 0 || output.find("Game.OnInitOK") == std::string::npos ||
            output.find("Unpacking:") != std::string::npos) {
            std::fprintf(stderr, "a warm start did not reach Game.OnInitOK warm:\n%s",
                         output.c_str());
            return 1;
        }
        warmMs.push_back(warm.ms);
        warmKb = std::max(warmKb, warm.peakKb);
        Sample bare = Spawn({"true"}, root / "true.log");
        trueMs.push_back(bare.ms);
        trueKb = std::max(trueKb, bare.peakKb);
    }
    fs::remove_all(root, ec);

    const double warm = Median(warmMs);
    const double reference = Median(trueMs);
    std::printf("cold start (extracts):        %8.2f ms  peak RSS %6ld KiB\n", cold.ms,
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
