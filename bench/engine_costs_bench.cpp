// Engine costs that must grow linearly with the objects in the scene, each at 1,000 and
// at 10,000 objects, and each beside a hand-written reference doing the same work:
//   - destroying every object in one frame, without and with a waiting task on each;
//   - a frame with one task per object, waiting for a time far ahead or resumed every
//     frame (and what it allocates);
//   - a frame of 100 updating objects beside N inactive template objects;
// and what an idle frame of the real application allocates (its scene after start-up,
// with its Lua host and frame hooks, the game paused), counted by the replaced global
// operator new. A running demo fight is counted too, for information: it spawns
// monsters and texts, so it allocates by design.
//
// On a shared machine the load comes and goes: every case runs several repetitions,
// interleaved at random with the other cases' (so both counts see the same load), and
// the fastest repetition stands for it, at both counts alike; the medians are printed
// beside it.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "CountingAllocator.h"
#include "app/Application.h"
#include "app/GameManager.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "support/TempDir.h"

namespace {

constexpr int kRepetitions = 7;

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

int Count(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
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

// Runs `work` once per iteration and times only it; `setUp` and `tearDown` around it are
// not timed.
template <class SetUp, class Work, class TearDown>
void TimeEach(benchmark::State& state, SetUp setUp, Work work, TearDown tearDown) {
    for (auto _ : state) {
        setUp();
        const auto begin = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        tearDown();
    }
}

// Every object destroyed in one frame: the Destroy calls and the frame that carries
// them out (which, apart from the destroys, resumes the tasks once).
template <bool kWithTask>
void DestroyAll(benchmark::State& state) {
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::GameObject*> all;
    TimeEach(
        state,
        [&] {
            engine = std::make_unique<engine::Engine>();
            Populate(*engine, Count(state), kWithTask ? &EveryFrame : nullptr);
            all = engine->scene().roots();
        },
        [&] {
            for (engine::GameObject* o : all) {
                engine->scene().Destroy(*o);
            }
            engine->Frame();
        },
        [&] { engine.reset(); });
}

// The references, written by hand: objects with a name, a transform and a component
// with disable and destroy hooks, each optionally owning a suspended coroutine.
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

std::vector<std::unique_ptr<HandObject>> HandObjects(int n, bool withTask) {
    std::vector<std::unique_ptr<HandObject>> objects;
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<HandObject>();
        o->name = Name('O', i);
        o->components.push_back(std::make_unique<HandTransform>());
        o->components.push_back(std::make_unique<HandComponent>());
        if (withTask) {
            o->task = HandWait().handle;
        }
        objects.push_back(std::move(o));
    }
    return objects;
}

// The tasks resumed once, then every object's hooks called and all freed, in one pass.
template <bool kWithTask>
void DestroyByHand(benchmark::State& state) {
    std::vector<std::unique_ptr<HandObject>> objects;
    TimeEach(
        state, [&] { objects = HandObjects(Count(state), kWithTask); },
        [&] {
            for (auto& o : objects) {
                if (o->task) {
                    o->task.resume();
                }
            }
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
        },
        [] {});
}

// Engine frames, with what they allocate per frame.
void Frames(benchmark::State& state, engine::Engine& engine) {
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

// One frame while every object has one task waiting, for a time far ahead or for the
// next frame.
template <engine::Task (*kTask)()>
void FrameWithTasks(benchmark::State& state) {
    engine::Engine engine;
    Populate(engine, Count(state), kTask);
    engine.Frame();
    Frames(state, engine);
}

// The reference for timed waits: an empty engine frame plus a hand-written heap of N
// deadlines, of which the frame looks at the earliest.
void WaitingByHand(benchmark::State& state) {
    engine::Engine engine;
    std::priority_queue<double, std::vector<double>, std::greater<>> deadlines;
    for (int i = 0; i < Count(state); ++i) {
        deadlines.push(1e6 + i);
    }
    engine.Frame();
    for (auto _ : state) {
        engine.Frame();
        size_t due = 0;
        while (!deadlines.empty() && deadlines.top() <= engine.time().time) {
            deadlines.pop();
            ++due;
        }
        benchmark::DoNotOptimize(due);
    }
}

// The reference for tasks resumed every frame: an empty engine frame plus a
// hand-written pass resuming N suspended coroutines, one per heap object.
void ResumedByHand(benchmark::State& state) {
    engine::Engine engine;
    std::vector<std::unique_ptr<HandObject>> objects = HandObjects(Count(state), true);
    engine.Frame();
    for (auto _ : state) {
        engine.Frame();
        for (auto& o : objects) {
            o->task.resume();
        }
    }
}

// One frame of 100 updating objects beside N inactive template objects (never started).
void FrameBesideInactiveTemplates(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject& templates = engine.scene().CreateGameObject("Templates", nullptr, false);
    for (int i = 0; i < Count(state); ++i) {
        engine.scene().CreateGameObject(Name('T', i), &templates).AddComponent<Spinner>();
    }
    Populate(engine, 100, nullptr);
    Frames(state, engine);
}

// The reference: the same frame with no templates at all (the same at every count).
void FrameOf100Alone(benchmark::State& state) {
    engine::Engine engine;
    Populate(engine, 100, nullptr);
    Frames(state, engine);
}

using BenchFn = void (*)(benchmark::State&);

// Each case at 1,000 and at 10,000 objects, ours beside its reference.
struct GrowthCase {
    const char* what;
    const char* ours;
    BenchFn oursFn;
    const char* reference;  // what the reference does
    const char* referenceName;
    BenchFn referenceFn;
    bool timedByHand;  // set-up between iterations: only the timed part counts
};

const GrowthCase kCases[] = {
    {"destroy N objects in one frame", "BM_DestroyObjects", DestroyAll<false>,
     "hand-written objects, hooks called, freed", "BM_DestroyByHand", DestroyByHand<false>, true},
    {"destroy N objects with a task each", "BM_DestroyObjectsWithTasks", DestroyAll<true>,
     "the same with a coroutine each", "BM_DestroyByHandWithTasks", DestroyByHand<true>, true},
    {"frame, one task per object waiting for a time far ahead", "BM_FrameWithWaitingTasks",
     FrameWithTasks<WaitForever>, "empty frame + a heap of N deadlines", "BM_WaitingByHand",
     WaitingByHand, false},
    {"frame, one task per object resumed every frame", "BM_FrameWithResumedTasks",
     FrameWithTasks<EveryFrame>, "empty frame + N coroutines resumed", "BM_ResumedByHand",
     ResumedByHand, false},
    {"frame of 100 objects beside N inactive templates", "BM_FrameBesideInactiveTemplates",
     FrameBesideInactiveTemplates, "the same frame without templates", "BM_FrameOf100Alone",
     FrameOf100Alone, false},
};

const int kCounts[] = {1000, 10000};

double Min(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

void Register(const char* name, BenchFn fn, bool timedByHand) {
    auto* b = benchmark::RegisterBenchmark(name, fn);
    for (int n : kCounts) {
        b->Arg(n);
    }
    b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
    b->Unit(benchmark::kMicrosecond);
    if (timedByHand) {
        // Each iteration builds a scene first: enough of them, not seconds of set-up.
        b->UseManualTime()->MinTime(0.05);
    } else {
        b->MinTime(0.1);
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
    Frames(state, engine);
}
void BM_IdleApplicationFrame(benchmark::State& state) {
    ApplicationFrames(state, true);
}
void BM_FightFrame(benchmark::State& state) {
    ApplicationFrames(state, false);
}
BENCHMARK(BM_IdleApplicationFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's fastest and median repetition and its counters, by name
// without the repetition suffix.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name == "median") {
                medians[name] = run.GetAdjustedRealTime();
            }
            if (!aggregate || run.aggregate_name == "min") {
                times[name] = run.GetAdjustedRealTime();
                for (const auto& [key, counter] : run.counters) {
                    counters[name + "#" + key] = counter.value;
                }
            }
        }
    }
    double Time(const std::string& name) const { return Get(times, name); }
    double Median(const std::string& name) const { return Get(medians, name); }
    static double Get(const std::map<std::string, double>& m, const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
    std::map<std::string, double> counters;
};

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    // Freed memory stays with the process: 10,000 objects freed at once would otherwise
    // hand pages back to the system and fault them in again, a cost of the C library's
    // trimming (met by our side and the hand-written one alike) that hides the shape.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    for (const GrowthCase& c : kCases) {
        Register(c.ours, c.oursFn, c.timedByHand);
        Register(c.referenceName, c.referenceFn, c.timedByHand);
    }
    // Repetitions of all cases interleaved at random, unless the command line says
    // otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int missed = 0;
    auto has = [&](const std::string& name) { return reporter.Time(name) > 0; };
    for (const GrowthCase& c : kCases) {
        const std::string ours1 = std::string(c.ours) + "/1000";
        const std::string ours10 = std::string(c.ours) + "/10000";
        const std::string ref1 = std::string(c.referenceName) + "/1000";
        const std::string ref10 = std::string(c.referenceName) + "/10000";
        if (!has(ours1) || !has(ours10)) {
            continue;
        }
        const double growth = reporter.Time(ours10) / reporter.Time(ours1);
        missed += growth <= 11 ? 0 : 1;
        std::string note = "fastest of " + std::to_string(kRepetitions) +
                           " interleaved repetitions; medians: " +
                           Fixed(reporter.Median(ours10) / reporter.Median(ours1)) + "x";
        if (has(ref1) && has(ref10)) {
            note +=
                "; the reference grows " + Fixed(reporter.Time(ref10) / reporter.Time(ref1)) + "x";
        }
        bench::PrintFigure({std::string(c.what) + ", cost growth 1,000 -> 10,000", "10,000",
                            reporter.Time(ours10), "1,000", reporter.Time(ours1), "us", 11, note});
        for (const char* n : {"/1000", "/10000"}) {
            const std::string ours = c.ours + std::string(n);
            const std::string ref = c.referenceName + std::string(n);
            bench::PrintFigure({std::string(c.what) + ", N = " + (n + 1), "engine",
                                reporter.Time(ours), c.reference, reporter.Time(ref), "us", 0, ""});
        }
    }
    // An idle frame allocates nothing: with 10,000 waiting tasks, and in the application.
    auto zero = [&](const char* what, const std::string& name, const char* counter) {
        auto it = reporter.counters.find(name + "#" + counter);
        if (it != reporter.counters.end()) {
            std::printf("%s: %.2f (goal 0)%s\n", what, it->second,
                        it->second == 0 ? "" : " ABOVE GOAL");
            missed += it->second == 0 ? 0 : 1;
        }
    };
    zero("allocations per frame, 10,000 tasks waiting for a time", "BM_FrameWithWaitingTasks/10000",
         "allocs/frame");
    zero("allocations per frame, 10,000 tasks resumed every frame",
         "BM_FrameWithResumedTasks/10000", "allocs/frame");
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
