#pragma once
// What every benchmark of bench/ shares, so that each figure joins the one table that
// bench/run writes to docs/benchmarks.md:
//
//   int main(int argc, char** argv) {
//       bench::Table table("engine costs", argc, argv);   // runs the benchmarks
//       table.Ratio("engine frame / plain loop", "BM_EngineFrame", "BM_PlainLoop", 1.5);
//       table.Growth("destroy N objects", "BM_Destroy/1000", "BM_Destroy/10000");
//       return table.Finish();
//   }
//
// Each figure prints one readable line and one "@row" line (a Markdown table row) that
// bench/run collects. Ratio() compares ours with its reference measured in the same run;
// Growth() compares a count with 10x that count (linear: at most 11x). Instructions()
// asks bench/run to count both sides under callgrind as well (see bench/README.md).
//
// Times are real time per iteration. A benchmark registered with ->Apply(bench::Fixed)
// runs a fixed number of iterations when LUAGAME_BENCH_ITERATIONS is set (callgrind).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Fixes the iteration count when bench/run counts instructions.
inline void Fixed(benchmark::internal::Benchmark* b) {
    if (const char* n = std::getenv("LUAGAME_BENCH_ITERATIONS")) {
        b->Iterations(std::atoll(n));
    }
}

class Table {
public:
    Table(const char* group, int argc, char** argv) : group_(group) {
        benchmark::Initialize(&argc, argv);
        Reporter reporter(times_, counters_);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }

    // Nanoseconds per iteration; negative when that benchmark did not run.
    double Time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? -1 : it->second;
    }
    // A user counter of a run; negative when absent.
    double Counter(const std::string& name, const std::string& counter) const {
        auto it = counters_.find(name + "#" + counter);
        return it == counters_.end() ? -1 : it->second;
    }

    // Ours against its reference; `limit` <= 0 means the figure has no goal.
    void Ratio(const std::string& figure, const std::string& ours, const std::string& reference,
               double limit) {
        Row(figure, ours, reference, limit, "ratio");
    }
    // A count against 10x that count: linear growth is at most 11x.
    void Growth(const std::string& figure, const std::string& at1x, const std::string& at10x,
                double limit = 11) {
        Row(figure, at10x, at1x, limit, "10x count");
    }
    // A figure measured outside Google Benchmark (a whole process, say), in nanoseconds.
    void Measured(const std::string& figure, double oursNs, const std::string& reference,
                  double referenceNs, double limit) {
        Print(figure, "(measured)", oursNs, reference, referenceNs, limit, "ratio");
    }
    // A plain value with no reference (bytes allocated per frame, say), and its goal.
    void Value(const std::string& figure, double value, const std::string& unit,
               const std::string& goal, bool met) {
        std::printf("%-64s %.1f %s (goal %s) %s\n", figure.c_str(), value, unit.c_str(),
                    goal.c_str(), met ? "ok" : "MISSED");
        std::printf("@row | %s | %s | %.1f %s | | | %s | %s |\n", group_.c_str(), figure.c_str(),
                    value, unit.c_str(), goal.c_str(), met ? "ok" : "**missed**");
        missed_ += met ? 0 : 1;
    }
    // Asks bench/run for callgrind instruction counts of both benchmarks (per iteration).
    void Instructions(const std::string& figure, const std::string& ours,
                      const std::string& reference) {
        std::printf("@callgrind %s|%s|%s|%s\n", group_.c_str(), figure.c_str(), ours.c_str(),
                    reference.c_str());
    }

    // Ends the run; the exit code is 0 (a missed goal is reported, not a crash).
    int Finish() {
        benchmark::Shutdown();
        if (missed_ > 0) {
            std::printf("%d figure(s) above their goal\n", missed_);
        }
        return 0;
    }

private:
    class Reporter : public benchmark::ConsoleReporter {
    public:
        Reporter(std::map<std::string, double>& times, std::map<std::string, double>& counters)
            : times_(times), counters_(counters) {}
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs) {
                // With repetitions, the median stands for the benchmark.
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                    continue;
                }
                const std::string name = run.run_name.str();
                times_[name] = run.GetAdjustedRealTime() * Nanoseconds(run.time_unit);
                for (const auto& [key, counter] : run.counters) {
                    counters_[name + "#" + key] = counter.value;
                }
            }
            ConsoleReporter::ReportRuns(runs);
        }

    private:
        static double Nanoseconds(benchmark::TimeUnit unit) {
            switch (unit) {
                case benchmark::kNanosecond:
                    return 1;
                case benchmark::kMicrosecond:
                    return 1e3;
                case benchmark::kMillisecond:
                    return 1e6;
                case benchmark::kSecond:
                    return 1e9;
            }
            return 1;
        }
        std::map<std::string, double>& times_;
        std::map<std::string, double>& counters_;
    };

    static std::string Duration(double ns) {
        char text[32];
        if (ns >= 1e9) {
            std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
        } else if (ns >= 1e6) {
            std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
        } else if (ns >= 1e3) {
            std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
        } else {
            std::snprintf(text, sizeof text, "%.0f ns", ns);
        }
        return text;
    }

    void Row(const std::string& figure, const std::string& ours, const std::string& reference,
             double limit, const char* kind) {
        double a = Time(ours);
        double b = Time(reference);
        if (a < 0 || b <= 0) {
            return;  // filtered out of this run
        }
        Print(figure, ours, a, reference, b, limit, kind);
    }

    void Print(const std::string& figure, const std::string& ours, double a,
               const std::string& reference, double b, double limit, const char* kind) {
        double ratio = a / b;
        bool met = limit <= 0 || ratio <= limit;
        std::string goal = limit > 0 ? "<= " + Trim(limit) : "";
        std::printf("%-64s %s %.2f%s%s\n", figure.c_str(), kind, ratio,
                    limit > 0 ? (" (goal " + goal + ")").c_str() : "",
                    met ? "" : " ABOVE GOAL");
        std::printf("@row | %s | %s | %s (%s) | %s (%s) | %s %.2f | %s | %s |\n", group_.c_str(),
                    figure.c_str(), Duration(a).c_str(), ours.c_str(), Duration(b).c_str(),
                    reference.c_str(), kind, ratio, goal.c_str(),
                    met ? (limit > 0 ? "ok" : "") : "**above**");
        missed_ += met ? 0 : 1;
    }

    static std::string Trim(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    std::string group_;
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
    int missed_ = 0;
};

}  // namespace bench
