// Engine costs that must grow linearly with the objects in the scene, each at 1,000 and
// at 10,000 objects, and each beside a hand-written reference doing the same work:
//   - destroying every object in one frame, without and with a waiting task on each;
//   - a frame with one waiting task per object (and what it allocates);
//   - a frame of 100 updating objects beside N inactive template objects;
// and what an idle frame of the real application allocates (its scene after start-up,
// with its Lua host and frame hooks, the game paused), counted by the replaced global
// operator new below. A running demo fight is counted too, for information: it spawns
// monsters and texts, so it allocates by design.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/GameManager.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "support/TempDir.h"
#include "CountingAllocator.h"


namespace {

struct Spinner : engine::Component {
    const char* TypeName() const override { return "Spinner"; }
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

// Owns a task and has no frame hooks of its own.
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

// N started objects: updating ones, or holders of one task each when `task` is given.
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

// Every object destroyed in one frame: the Destroy calls and the frame that carries
// them out (which, apart from the destroys, has nothing left to do).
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

// The reference: the same objects written by hand, an object with a name, a transform
// and a component with disable and destroy hooks, each optionally owning a suspended
// coroutine; destroying them all calls the hooks and frees them, in one pass.
struct HandCoroutine {
    struct promise_type {
        HandCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

HandCoroutine HandWait() {
    for (;;) {
        co_await std::suspend_always{};
    }
}

struct HandComponent {
    virtual ~HandComponent() = default;
    virtual void OnDisable() { enabled = false; }
    virtual void OnDestroy() { destroyed = true; }
    bool enabled = true;
    bool destroyed = false;
};
struct HandTransform : HandComponent {
    float position[3] = {0, 0, 0};
};
struct HandObject {
    std::string name;
    std::vector<std::unique_ptr<HandComponent>> components;
    std::coroutine_handle<> task;
    ~HandObject() {
        if (task) {
            task.destroy();
        }
    }
};

template <bool kWithTask>
void DestroyByHand(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<HandObject>> objects;
        for (int i = 0; i < n; ++i) {
            auto o = std::make_unique<HandObject>();
            o->name = Name('O', i);
            o->components.push_back(std::make_unique<HandTransform>());
            o->components.push_back(std::make_unique<HandComponent>());
            if (kWithTask) {
                o->task = HandWait().handle;
            }
            objects.push_back(std::move(o));
        }
        state.ResumeTiming();
        for (auto& o : objects) {
            for (auto& c : o->components) {
                c->OnDisable();
            }
            for (auto& c : o->components) {
                c->OnDestroy();
            }
        }
        objects.clear();
        benchmark::ClobberMemory();
    }
}
void BM_DestroyByHand(benchmark::State& state) {
    DestroyByHand<false>(state);
}
void BM_DestroyByHandWithTasks(benchmark::State& state) {
    DestroyByHand<true>(state);
}

// One frame while every object has one task waiting (for a time far ahead).
void BM_FrameWithWaitingTasks(benchmark::State& state) {
    engine::Engine engine;
    Populate(engine, static_cast<int>(state.range(0)), &WaitForever);
    engine.Frame();
    const size_t allocations = g_allocations;
    const size_t bytes = g_allocated_bytes;
    for (auto _ : state) {
        engine.Frame();
    }
    // Both read before the first counter is stored: storing one allocates.
    const auto frames = static_cast<double>(state.iterations());
    const auto allocated = static_cast<double>(g_allocations - allocations);
    const auto allocatedBytes = static_cast<double>(g_allocated_bytes - bytes);
    state.counters["allocs/frame"] = allocated / frames;
    state.counters["bytes/frame"] = allocatedBytes / frames;
}

// The reference: an empty engine frame plus a hand-written pass over N deadlines.
void BM_WaitingByHand(benchmark::State& state) {
    engine::Engine engine;
    std::vector<double> deadlines(static_cast<size_t>(state.range(0)), 1e6);
    engine.Frame();
    for (auto _ : state) {
        engine.Frame();
        const double now = engine.time().time;
        size_t due = 0;
        for (double d : deadlines) {
            due += d <= now ? 1 : 0;
        }
        benchmark::DoNotOptimize(due);
    }
}

// One frame of 100 updating objects beside N inactive template objects (never started).
void BM_FrameBesideInactiveTemplates(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject& templates = engine.scene().CreateGameObject("Templates", nullptr, false);
    for (int i = 0; i < state.range(0); ++i) {
        engine.scene()
            .CreateGameObject(Name('T', static_cast<int>(i)), &templates)
            .AddComponent<Spinner>();
    }
    Populate(engine, 100, nullptr);
    for (auto _ : state) {
        engine.Frame();
    }
}

// The reference: the same frame with no templates at all.
void BM_FrameOf100Alone(benchmark::State& state) {
    engine::Engine engine;
    Populate(engine, 100, nullptr);
    for (auto _ : state) {
        engine.Frame();
    }
}

// The real application, headless, on fresh folders, its start-up done.
class StartedApplication {
public:
    StartedApplication() {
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

void ApplicationFrames(benchmark::State& state, bool paused) {
    StartedApplication started;
    if (!luagame::GameManager::initialize) {
        state.SkipWithError("the application's start-up did not finish");
        return;
    }
    engine::Engine& engine = started.app->engine();
    if (paused) {
        // The game's own pause: scaled time stands still, every pass and hook still runs.
        engine.time().timeScale = 0;
        engine.Run(10);
    }
    const size_t allocations = g_allocations;
    const size_t bytes = g_allocated_bytes;
    for (auto _ : state) {
        engine.Frame();
    }
    // Both read before the first counter is stored: storing one allocates.
    const auto frames = static_cast<double>(state.iterations());
    const auto allocated = static_cast<double>(g_allocations - allocations);
    const auto allocatedBytes = static_cast<double>(g_allocated_bytes - bytes);
    state.counters["allocs/frame"] = allocated / frames;
    state.counters["bytes/frame"] = allocatedBytes / frames;
}
void BM_IdleApplicationFrame(benchmark::State& state) {
    ApplicationFrames(state, true);
}
void BM_FightFrame(benchmark::State& state) {
    ApplicationFrames(state, false);
}

// Three runs each, the median kept: one noisy run on a busy machine would bend a ratio.
void Counts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Repetitions(3)->ReportAggregatesOnly(true);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DestroyObjects)->Apply(Counts);
BENCHMARK(BM_DestroyByHand)->Apply(Counts);
BENCHMARK(BM_DestroyObjectsWithTasks)->Apply(Counts);
BENCHMARK(BM_DestroyByHandWithTasks)->Apply(Counts);
BENCHMARK(BM_FrameWithWaitingTasks)->Apply(Counts);
BENCHMARK(BM_WaitingByHand)->Apply(Counts);
BENCHMARK(BM_FrameBesideInactiveTemplates)->Apply(Counts);
BENCHMARK(BM_FrameOf100Alone)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleApplicationFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration and its counters for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            std::string name = run.run_name.str();
            name = name.substr(0, name.find("/repeats:"));
            times[name] = run.GetAdjustedRealTime();
            for (const auto& [key, counter] : run.counters) {
                counters[name + "#" + key] = counter.value;
            }
        }
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    // Freed memory stays with the process: 10,000 objects freed at once would otherwise
    // hand pages back to the system and fault them in again, a cost of the C library's
    // trimming (met by our side and the hand-written one alike) that hides the shape.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.times;
    auto has = [&](const std::string& name) { return t.count(name) != 0 && t[name] > 0; };
    int missed = 0;
    // How the cost grows with 10x the objects (linear: at most 11x), and ours against
    // its reference at each count.
    auto growth = [&](const char* what, const std::string& ours, const std::string& reference) {
        const std::string ours1 = ours + "/1000";
        const std::string ours10 = ours + "/10000";
        if (!has(ours1) || !has(ours10)) {
            return;
        }
        const double r = t[ours10] / t[ours1];
        std::printf("%s, 10x the objects: %.2fx the time (goal <= 11)%s\n", what, r,
                    r <= 11 ? "" : " ABOVE GOAL");
        missed += r <= 11 ? 0 : 1;
        if (has(reference + "/1000") && has(reference + "/10000")) {
            std::printf("  the hand-written reference, 10x the objects: %.2fx the time\n",
                        t[reference + "/10000"] / t[reference + "/1000"]);
        }
        for (const char* n : {"/1000", "/10000"}) {
            if (has(ours + n) && has(reference + n)) {
                std::printf("  %s%s / %s%s: %.2f\n", ours.c_str(), n, reference.c_str(), n,
                            t[ours + n] / t[reference + n]);
            }
        }
    };
    auto zero = [&](const char* what, const std::string& name, const char* counter) {
        auto it = reporter.counters.find(name + "#" + counter);
        if (it != reporter.counters.end()) {
            std::printf("%s: %.2f (goal 0)%s\n", what, it->second,
                        it->second == 0 ? "" : " ABOVE GOAL");
            missed += it->second == 0 ? 0 : 1;
        }
    };
    growth("destroy N objects in one frame", "BM_DestroyObjects", "BM_DestroyByHand");
    growth("destroy N objects with a task each", "BM_DestroyObjectsWithTasks",
           "BM_DestroyByHandWithTasks");
    growth("frame with one waiting task per object", "BM_FrameWithWaitingTasks",
           "BM_WaitingByHand");
    growth("frame of 100 objects beside N inactive templates", "BM_FrameBesideInactiveTemplates",
           "");
    if (has("BM_FrameBesideInactiveTemplates/10000") && has("BM_FrameOf100Alone")) {
        std::printf("frame of 100 objects beside 10,000 inactive templates / without them: %.2f\n",
                    t["BM_FrameBesideInactiveTemplates/10000"] / t["BM_FrameOf100Alone"]);
    }
    zero("allocations per frame, 10,000 waiting tasks", "BM_FrameWithWaitingTasks/10000",
         "allocs/frame");
    zero("allocations per idle frame of the application", "BM_IdleApplicationFrame",
         "allocs/frame");
    zero("bytes allocated per idle frame of the application", "BM_IdleApplicationFrame",
         "bytes/frame");
    auto fight = reporter.counters.find("BM_FightFrame#allocs/frame");
    if (fight != reporter.counters.end()) {
        std::printf(
            "allocations per frame of the running demo fight (spawns, texts; no goal): "
            "%.2f\n",
            fight->second);
    }
    if (missed > 0) {
        std::printf("%d figure(s) above their goal\n", missed);
    }
    return 0;
}
