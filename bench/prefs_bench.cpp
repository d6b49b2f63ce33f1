// A durable Prefs::SetInt against a raw prepared SQLite INSERT OR REPLACE on the same
// schema with the same durability (WAL, synchronous=FULL), measured in one run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace {

constexpr int kKeys = 64;

std::filesystem::path BenchDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("luagame-prefs-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back("key" + std::to_string(i));
    }
    return keys;
}

void BM_PrefsSetInt(benchmark::State& state) {
    auto path = BenchDir() / "prefs.db";
    std::filesystem::remove(path);
    engine::Prefs prefs(path.string());
    auto keys = Keys();
    int32_t i = 0;
    for (auto _ : state) {
        prefs.SetInt(keys[i % kKeys], i);
        ++i;
    }
}

void BM_RawSqliteInsert(benchmark::State& state) {
    auto path = BenchDir() / "raw.db";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                 " value NOT NULL) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)",
                       -1, &stmt, nullptr);
    auto keys = Keys();
    int32_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i % kKeys];
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, 0);
        sqlite3_bind_int(stmt, 3, i);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(stmt);
        ++i;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

BENCHMARK(BM_RawSqliteInsert)->MinTime(1.0);
BENCHMARK(BM_PrefsSetInt)->MinTime(1.0);

// Keeps the mean time per iteration of every run so main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    double Time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(BenchDir());
    double raw = reporter.Time("BM_RawSqliteInsert");
    double prefs = reporter.Time("BM_PrefsSetInt");
    if (raw > 0.0 && prefs > 0.0) {
        std::fflush(stdout);
        std::printf("durable Prefs::SetInt / raw SQLite insert: %.3f (target <= 1.2)\n",
                    prefs / raw);
    }
    return 0;
}
