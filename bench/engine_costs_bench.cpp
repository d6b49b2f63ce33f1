// Engine costs that must grow linearly with the objects in the scene, each at 1,000 and
// at 10,000 objects: destroying them all in one frame (without and with a task on each),
// a frame with one waiting task per object, a frame beside inactive template objects;
// and what an idle frame of the real application allocates.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchTable.h"
#include "CountingAllocator.h"
#include "app/Application.h"
#include "app/GameManager.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "support/TempDir.h"

namespace {

struct Spinner : engine::Component {
    const char* TypeName() const override { return "Spinner"; }
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

// Owns tasks and has no frame hooks of its own.
struct Holder : engine::Component {
    const char* TypeName() const override { return "Holder"; }
    bool WantsUpdate() const override { return false; }
};

engine::Task WaitForever() {
    for (;;) {
        co_await engine::WaitSeconds{1e6f};
    }
}

engine::Task EveryFrame() {
    for (;;) {
        co_await engine::NextFrame{};
    }
}

std::string Name(char prefix, int i) {
    std::string name(1, prefix);
    name.append(std::to_string(i));
    return name;
}

// N objects, started: updating ones, or holders of a task each when `task` is given.
void Populate(engine::Engine& engine, int n, engine::Task (*task)()) {
    for (int i = 0; i < n; ++i) {
        engine::GameObject& o = engine.scene().CreateGameObject(Name('O', i));
        if (task) {
            o.AddComponent<Holder>().StartTask(task());
        } else {
            o.AddComponent<Spinner>();
        }
    }
    engine.Frame();
}

// Every object destroyed in one frame: the Destroy calls and the frame that carries them out.
template <bool kWithTask>
void DestroyAll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<engine::Engine>();
        Populate(*engine, n, kWithTask ? &EveryFrame : nullptr);
        std::vector<engine::GameObject*> all(engine->scene().roots());
        state.ResumeTiming();
        for (engine::GameObject* o : all) {
            engine->scene().Destroy(*o);
        }
        engine->Frame();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
void BM_DestroyObjects(benchmark::State& state) {
    DestroyAll<false>(state);
}
void BM_DestroyObjectsWithTasks(benchmark::State& state) {
    DestroyAll<true>(state);
}

// One frame of N updating objects: what a frame costs before anything is destroyed.
void BM_FrameOfUpdatingObjects(benchmark::State& state) {
    engine::Engine engine;
    Populate(engine, static_cast<int>(state.range(0)), nullptr);
    for (auto _ : state) {
        engine.Frame();
    }
}

// One frame while every object has one task waiting (for a time far ahead).
void BM_FrameWithWaitingTasks(benchmark::State& state) {
    engine::Engine engine;
    Populate(engine, static_cast<int>(state.range(0)), &WaitForever);
    engine.Frame();
    bench::AllocationCount before = bench::g_allocated;
    for (auto _ : state) {
        engine.Frame();
    }
    state.counters["bytes/frame"] = static_cast<double>(bench::AllocatedSince(before).bytes) /
                                    static_cast<double>(state.iterations());
}

// One frame of 100 updating objects beside N inactive template objects (never started).
void BM_FrameBesideInactiveTemplates(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject& templates = engine.scene().CreateGameObject("Templates", nullptr, false);
    for (int i = 0; i < state.range(0); ++i) {
        engine.scene().CreateGameObject(Name('T', static_cast<int>(i)), &templates).AddComponent<Spinner>();
    }
    Populate(engine, 100, nullptr);
    for (auto _ : state) {
        engine.Frame();
    }
}

// The plain loop a frame of 100 updating objects stands against.
void BM_PlainLoopOf100(benchmark::State& state) {
    std::vector<std::unique_ptr<Spinner>> spinners;
    for (int i = 0; i < 100; ++i) {
        spinners.push_back(std::make_unique<Spinner>());
    }
    for (auto _ : state) {
        for (auto& s : spinners) {
            static_cast<engine::Component&>(*s).Update();
        }
        benchmark::ClobberMemory();
    }
}

// The real application, headless, on fresh folders, its start-up done.
class IdleApplication {
public:
    IdleApplication() {
        luagame::LaunchOptions options;
        options.headless = true;
        options.dataDir = dir.File("data");
        options.prefsFile = dir.File("prefs.sqlite");
        app = std::make_unique<luagame::Application>(options);
        app->StartGame();
        for (int i = 0; i < 3000 && !luagame::GameManager::initialize; ++i) {
            app->engine().Frame();
        }
        // A few more, so the scripts' first-frame work is behind us.
        for (int i = 0; i < 120; ++i) {
            app->engine().Frame();
        }
    }
    testsupport::TempDir dir;
    std::unique_ptr<luagame::Application> app;
};

void BM_IdleApplicationFrame(benchmark::State& state) {
    IdleApplication idle;
    if (!luagame::GameManager::initialize) {
        state.SkipWithError("the application's start-up did not finish");
        return;
    }
    bench::AllocationCount before = bench::g_allocated;
    for (auto _ : state) {
        idle.app->engine().Frame();
    }
    bench::AllocationCount during = bench::AllocatedSince(before);
    state.counters["allocs/frame"] = static_cast<double>(during.allocations) /
                                     static_cast<double>(state.iterations());
    state.counters["bytes/frame"] =
        static_cast<double>(during.bytes) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_DestroyObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyObjectsWithTasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOfUpdatingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithWaitingTasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBesideInactiveTemplates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopOf100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleApplicationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    bench::Table table("engine costs", argc, argv);
    table.Growth("destroy N objects in one frame", "BM_DestroyObjects/1000",
                 "BM_DestroyObjects/10000");
    table.Growth("destroy N objects with a task each", "BM_DestroyObjectsWithTasks/1000",
                 "BM_DestroyObjectsWithTasks/10000");
    table.Growth("frame of N updating objects", "BM_FrameOfUpdatingObjects/1000",
                 "BM_FrameOfUpdatingObjects/10000");
    table.Growth("frame with one waiting task per object", "BM_FrameWithWaitingTasks/1000",
                 "BM_FrameWithWaitingTasks/10000");
    table.Growth("frame beside N inactive template objects",
                 "BM_FrameBesideInactiveTemplates/1000", "BM_FrameBesideInactiveTemplates/10000");
    table.Ratio("frame of 100 objects beside 10,000 inactive ones / plain loop",
                "BM_FrameBesideInactiveTemplates/10000", "BM_PlainLoopOf100", 0);
    for (const char* n : {"1000", "10000"}) {
        double bytes = table.Counter(std::string("BM_FrameWithWaitingTasks/") + n, "bytes/frame");
        if (bytes >= 0) {
            table.Value(std::string("bytes allocated per frame, ") + n + " waiting tasks", bytes,
                        "B", "0", bytes == 0);
        }
    }
    double allocs = table.Counter("BM_IdleApplicationFrame", "allocs/frame");
    if (allocs >= 0) {
        table.Value("allocations per idle frame of the application", allocs, "", "0",
                    allocs == 0);
        table.Value("bytes allocated per idle frame of the application",
                    table.Counter("BM_IdleApplicationFrame", "bytes/frame"), "B", "0",
                    table.Counter("BM_IdleApplicationFrame", "bytes/frame") == 0);
    }
    return table.Finish();
}
