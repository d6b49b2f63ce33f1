// A durable Prefs::SetInt against a raw prepared SQLite INSERT OR REPLACE on the same
// schema with the same durability (WAL, synchronous=FULL), measured in one run.
// Each write waits for an fsync, whose cost drifts over seconds, so the printed ratio
// comes from the interleaved benchmark: both writes alternate in one loop.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"

namespace {

// Measures a durable integer write through Prefs and through a prepared SQLite statement, first
// each alone and then in turn within one loop. The benchmarks open fresh files in one directory
// named after the process id and cycle through the same 64 keys, so from the 65th write on each
// write replaces a row. The interleaved benchmark leaves its result in g_ratio; main prints it
// once the benchmarks have run and the directory has been removed.
constexpr int kKeys = 64;

// The library may call a benchmark function several times while it settles on an iteration count,
// so an existing file is removed here and each call starts from an empty store.
std::filesystem::path BenchFile(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("luagame-prefs-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    return path;
}

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) {
        keys.push_back("key" + std::to_string(i));
    }
    return keys;
}

// The reference: what a hand-written durable insert costs.
class RawStore {
public:
    explicit RawStore(const std::filesystem::path& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                     " value NOT NULL) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)",
                           -1, &stmt_, nullptr);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // an unfinalized statement.
    ~RawStore() {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    bool Insert(const std::string& key, int32_t value) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so the key has to
        // stay alive and unchanged until the step is over.
        sqlite3_bind_text(stmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt_, 2, 0);
        sqlite3_bind_int(stmt_, 3, value);
        // An insert yields no rows, so SQLITE_DONE is its only success. Outside an explicit
        // transaction each step commits by itself, which is what brings the sync into each write.
        bool done = sqlite3_step(stmt_) == SQLITE_DONE;
        // A stepped statement must be reset before its parameters can be bound again for the next
        // insert.
        sqlite3_reset(stmt_);
        return done;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

void BM_RawSqliteInsert(benchmark::State& state) {
    RawStore raw(BenchFile("raw.db"));
    auto keys = Keys();
    int32_t i = 0;
    for (auto _ : state) {
        if (!raw.Insert(keys[i % kKeys], i)) {
            state.SkipWithError("raw insert failed");
            break;
        }
        ++i;
    }
}

void BM_PrefsSetInt(benchmark::State& state) {
    engine::Prefs prefs(BenchFile("prefs.db").string());
    auto keys = Keys();
    int32_t i = 0;
    for (auto _ : state) {
        prefs.SetInt(keys[i % kKeys], i);
        ++i;
    }
}

double g_ratio = 0.0;

void BM_InterleavedRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    RawStore raw(BenchFile("raw-interleaved.db"));
    engine::Prefs prefs(BenchFile("prefs-interleaved.db").string());
    auto keys = Keys();
    Clock::duration raw_time{};
    Clock::duration prefs_time{};
    int32_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i % kKeys];
        // Three clock readings split the iteration: the middle one ends the raw write and starts
        // the Prefs write, so no time falls between the two.
        auto start = Clock::now();
        raw.Insert(key, i);
        auto middle = Clock::now();
        prefs.SetInt(key, i);
        auto end = Clock::now();
        raw_time += middle - start;
        prefs_time += end - middle;
        ++i;
    }
    // With 100 ms of raw time and 120 ms of Prefs time the ratio is 1.2. The last call of this
    // function sets the value that main prints.
    g_ratio = raw_time.count() > 0
                  ? static_cast<double>(prefs_time.count()) / static_cast<double>(raw_time.count())
                  : 0.0;
    state.counters["prefs/raw"] = g_ratio;
}

BENCHMARK(BM_RawSqliteInsert)->MinTime(0.5);
BENCHMARK(BM_PrefsSetInt)->MinTime(0.5);
BENCHMARK(BM_InterleavedRatio)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(BenchFile("x").parent_path());
    // The ratio stays 0 when a command-line filter leaves out the interleaved benchmark, and then
    // nothing is printed.
    if (g_ratio > 0.0) {
        std::printf("durable Prefs::SetInt / raw SQLite insert: %.3f (target <= 1.2)\n", g_ratio);
    }
    return 0;
}
