#pragma once
// What a benchmark prints for the table in docs/benchmarks.md: one "figure" line per
// comparison of ours against its reference measured in the same run. bench/run reads
// these lines (tab-separated, after the word "figure"); everything else a benchmark
// prints is kept beside them as it stands.
//
//   bench::TimesReporter reporter;                 // keeps each run's time
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   bench::PrintFigure({"100 assets", "ResourceManager", reporter.Time("BM_Ours"),
//                       "libzip", reporter.Time("BM_Libzip"), "ns", 1.2});

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::string what;
    std::string ours;  // what our side is
    double oursValue = 0;
    std::string reference;  // what the reference is
    double referenceValue = 0;
    std::string unit;   // of both values: "ns", "ms", "instructions", ...
    double target = 0;  // the ratio to stay at or under; 0 for none
    std::string note;
};

inline double Ratio(const Figure& f) {
    return f.referenceValue > 0 ? f.oursValue / f.referenceValue : 0;
}

// Prints the figure line; a missing value (0) prints nothing.
inline void PrintFigure(const Figure& f) {
    if (f.oursValue <= 0 || f.referenceValue <= 0) {
        return;
    }
    double ratio = Ratio(f);
    std::string verdict;
    if (f.target > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "<= %.2f %s", f.target,
                      ratio <= f.target ? "ok" : "ABOVE");
        verdict = text;
    }
    std::printf("figure\t%s\t%s\t%.6g\t%s\t%.6g\t%s\t%.3f\t%s\t%s\n", f.what.c_str(),
                f.ours.c_str(), f.oursValue, f.reference.c_str(), f.referenceValue, f.unit.c_str(),
                ratio, verdict.c_str(), f.note.c_str());
    std::fflush(stdout);
}

// The console reporter that also keeps each benchmark's time per iteration (in the
// benchmark's own unit) by name: the median when it runs with repetitions.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that bench/run reads plain lines.
    explicit TimesReporter(bool cpuTime = false)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), cpuTime_(cpuTime) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // The name without its repetition count, e.g. "BM_Load/1000".
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            double time = cpuTime_ ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    times_[name] = time;
                    medians_[name] = true;
                }
            } else if (!medians_[name]) {
                times_[name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run (filtered out or failed).
    double Time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    bool cpuTime_;
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace bench
