// First-start extraction and the update's MD5 pass over a synthetic content set, each
// against a plain-tools reference measured in the same run:
//   install (ContentInstaller, 8 ms steps)   vs  rm -rf + cp -r + md5sum of every file
//   MD5 pass over up-to-date content          vs  md5sum of every file
// CONTENT_BENCH_FILES (default 2000) and CONTENT_BENCH_MB (default 200) scale the set.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "content/ContentFiles.h"
#include "content/ContentInstaller.h"
#include "content/ContentManifest.h"
#include "content/ContentPlanner.h"
#include "engine/log/Log.h"

namespace {

namespace fs = std::filesystem;

// The fallback applies only when the variable is unset; text that is not a number gives 0.
size_t EnvSize(const char* name, size_t fallback) {
    const char* text = std::getenv(name);
    return text ? static_cast<size_t>(std::strtoull(text, nullptr, 10)) : fallback;
}

// A temporary folder tree holding the package to install from, the folder installed into (data)
// and the target of the cp reference (copy). The object owns root and removes everything below it
// when destroyed.
struct SyntheticSet {
    fs::path root;
    fs::path package;
    fs::path data;
    fs::path copy;
    content::ContentManifest manifest;

    SyntheticSet() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string of our own.
        std::string pattern = (fs::temp_directory_path() / "content_bench_XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        package = root / "package";
        data = root / "luagame";
        copy = root / "copy";
        // At least one file, because the sizes below divide by this count.
        const size_t files = std::max<size_t>(1, EnvSize("CONTENT_BENCH_FILES", 2000));
        const size_t total = EnvSize("CONTENT_BENCH_MB", 200) * 1024 * 1024;
        // The fixed seed gives the same sizes and bytes in every run with the same settings, so
        // runs can be compared.
        std::mt19937_64 random(42);
        std::string listing;
        for (size_t i = 0; i < files; ++i) {
            // Sizes vary around the mean, as real bundles do.
            size_t size = total / files / 2 + random() % (total / files + 1);
            // With the defaults the mean is 209715200 / 2000 = 104857 bytes, so sizes run from
            // 52428 to 157285, half to one and a half times the mean.
            std::vector<uint8_t> bytes(size);
            // Fills whole 8-byte words only; up to 7 bytes at the end stay zero.
            for (size_t j = 0; j + 8 <= size; j += 8) {
                uint64_t v = random();
                std::memcpy(bytes.data() + j, &v, 8);
            }
            // The remainder spreads the files over 20 folders: file 41 becomes
            // bundles/group1/asset41.unity3d.
            std::string path = "bundles/group" + std::to_string(i % 20) + "/asset" +
                               std::to_string(i) + ".unity3d";
            fs::create_directories((package / path).parent_path());
            content::WriteFileBytes(package / path, bytes);
            // The hash comes from the bytes in memory, and the path is relative to the package
            // folder, so the same manifest can be checked against the data folder later.
            manifest.entries.push_back({path, content::Md5Hex(bytes)});
        }
        content::WriteFileText(package / "files.txt", manifest.ToText());
    }
    ~SyntheticSet() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call and shared by the benchmarks until the program ends. They call it before
// their timing loop, so writing the files is not measured.
SyntheticSet& Set() {
    static SyntheticSet set;
    return set;
}

void RunShell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError(("failed: " + command).c_str());
    }
}

void Install(benchmark::State& state, bool durable) {
    SyntheticSet& set = Set();
    for (auto _ : state) {
        content::DirectoryContentSource source(set.package);
        content::InstallOptions options;
        options.durable = durable;
        content::ContentInstaller installer(set.data, source, {}, options);
        // The work is driven in steps of 8 ms until the state leaves Running, so the measured time
        // includes the cost of stopping and resuming between steps.
        while (installer.Step(std::chrono::milliseconds(8)) ==
               content::ContentInstaller::State::Running) {
        }
        // Leaving Running can also mean failure, so the end state is checked before the iteration
        // counts. The break stops further installs after an error.
        if (installer.state() != content::ContentInstaller::State::Succeeded) {
            state.SkipWithError(installer.error().c_str());
            break;
        }
    }
}

void BM_Install(benchmark::State& state) {
    Install(state, false);
}
void BM_InstallDurable(benchmark::State& state) {
    Install(state, true);
}

void BM_CopyThenMd5sum(benchmark::State& state) {
    SyntheticSet& set = Set();
    // The old copy must go first: cp -r into an existing folder would put the package inside it
    // instead of replacing it.
    const std::string command = "rm -rf '" + set.copy.string() + "' && cp -r '" +
                                set.package.string() + "' '" + set.copy.string() + "' && find '" +
                                set.copy.string() +
                                "' -type f -print0 | xargs -0 md5sum > /dev/null";
    for (auto _ : state) {
        RunShell(state, command);
    }
}

// The fair reference for the durable install: the same copy, flushed to disk as well.
void BM_CopyThenMd5sumSynced(benchmark::State& state) {
    SyntheticSet& set = Set();
    const std::string command =
        "rm -rf '" + set.copy.string() + "' && cp -r '" + set.package.string() + "' '" +
        set.copy.string() + "' && find '" + set.copy.string() +
        "' -type f -print0 | xargs -0 md5sum > /dev/null && sync -f '" + set.copy.string() + "'";
    for (auto _ : state) {
        RunShell(state, command);
    }
}

void BM_Md5PassUpToDate(benchmark::State& state) {
    SyntheticSet& set = Set();
    for (auto _ : state) {
        content::ContentPlan plan = content::PlanContent(set.manifest, set.data);
        // A planned file means the data folder lacks it or holds other content, as when a filter
        // leaves out the install benchmarks. The pass would then not measure the up-to-date case,
        // so it is reported as an error.
        if (!plan.needed.empty()) {
            state.SkipWithError("installed content is not up to date");
            break;
        }
        benchmark::DoNotOptimize(plan);
    }
}

void BM_Md5sum(benchmark::State& state) {
    SyntheticSet& set = Set();
    // Reads the installed files in the data folder, so this too needs an install to have run
    // before it. Only bundles is searched, which leaves out a files.txt at the top.
    const std::string command = "cd '" + set.data.string() +
                                "' && find bundles -type f -print0 | xargs -0 md5sum > /dev/null";
    for (auto _ : state) {
        RunShell(state, command);
    }
}

// Order matters: the MD5 pass reads what the install wrote.
BENCHMARK(BM_CopyThenMd5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Real time is used because the shell commands do their work in child processes, whose CPU time is
// not part of this process's. The three iterations and the real time both become part of the
// reported name, which main looks up.
BENCHMARK(BM_CopyThenMd5sumSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InstallDurable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Md5PassUpToDate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the last reported time under the full benchmark name, including its suffixes. The values
// are in the benchmark's own unit, so a ratio makes sense only between benchmarks registered with
// the same unit.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& r, const char* what, const std::string& ours,
                const std::string& reference, double target) {
    auto a = r.times.find(ours);
    auto b = r.times.find(reference);
    // A benchmark that was filtered out has no entry, and its comparison is left out rather than
    // printed with a false ratio.
    if (a == r.times.end() || b == r.times.end() || b->second <= 0) {
        return;
    }
    // For example, 900 ms against 750 ms gives 1.20, which is ok for a target of 1.3.
    double ratio = a->second / b->second;
    std::printf("%-44s ratio %.2f (target <= %.1f) %s\n", what, ratio, target,
                ratio <= target ? "ok" : "ABOVE TARGET");
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must agree with Iterations(3) and UseRealTime() in the registrations. If either changes
    // without this text, the lookups find nothing and the ratios silently disappear.
    const std::string suffix = "/iterations:3/real_time";
    PrintRatio(reporter, "install vs cp -r + md5sum", "BM_Install" + suffix,
               "BM_CopyThenMd5sum" + suffix, 1.3);
    // The durable install is compared twice: here with a copy that is not flushed, which shows the
    // full price of syncing, and below with one that is.
    PrintRatio(reporter, "install (synced to disk) vs cp -r + md5sum", "BM_InstallDurable" + suffix,
               "BM_CopyThenMd5sum" + suffix, 1.3);
    PrintRatio(reporter, "install (synced) vs cp -r + md5sum + sync", "BM_InstallDurable" + suffix,
               "BM_CopyThenMd5sumSynced" + suffix, 1.3);
    PrintRatio(reporter, "MD5 pass over up-to-date content vs md5sum",
               "BM_Md5PassUpToDate" + suffix, "BM_Md5sum" + suffix, 1.1);
    benchmark::Shutdown();
    return 0;
}
