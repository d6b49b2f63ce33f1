// One engine frame over 1,000 objects with an Update component each, against a plain
// loop calling a virtual Update on 1,000 heap objects; and Instantiate of a 50-object
// template with 20 internal references, against building the same copy by hand.
// Allocations are counted by the replaced global operator new below.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "CountingAllocator.h"


namespace {

constexpr int kObjects = 1000;
constexpr int kTemplateObjects = 50;
constexpr int kTemplateRefs = 20;

struct Spinner : engine::Component {
    const char* TypeName() const override { return "Spinner"; }
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

// A template part: some data and references to other parts.
struct Part : engine::Component {
    const char* TypeName() const override { return "Part"; }
    bool WantsUpdate() const override { return false; }
    float weight = 1;
    int slot = 0;
    engine::Vector3 offset;
    engine::Ref<engine::GameObject> link;
    engine::Ref<Part> peer;
};

void Register() {
    engine::Reflect<Part>("Part")
        .Field("weight", &Part::weight)
        .Field("slot", &Part::slot)
        .Field("offset", &Part::offset)
        .Field("link", &Part::link)
        .Field("peer", &Part::peer);
}

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainSpinner : PlainBase {
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(std::make_unique<PlainSpinner>());
    }
    for (auto _ : state) {
        for (auto& o : objects) {
            o->Update();
        }
        benchmark::ClobberMemory();
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine engine;
    size_t before = g_allocated_bytes;
    for (int i = 0; i < kObjects; ++i) {
        engine.scene().CreateGameObject("Spinner" + std::to_string(i)).AddComponent<Spinner>();
    }
    size_t per_object = (g_allocated_bytes - before) / kObjects;
    engine.Frame();  // runs every Start
    size_t frame_bytes = g_allocated_bytes;
    for (auto _ : state) {
        engine.Frame();
    }
    state.counters["bytes/object"] = static_cast<double>(per_object);
    state.counters["bytes/frame"] = static_cast<double>(g_allocated_bytes - frame_bytes) /
                                    static_cast<double>(state.iterations());
}

// Root with 49 parts below it in two levels; 20 of the parts refer to others.
engine::GameObject& BuildTemplate(engine::Scene& scene) {
    engine::GameObject& root = scene.CreateGameObject("Template", nullptr, false);
    std::vector<engine::GameObject*> all{&root};
    root.AddComponent<Part>();
    for (int i = 1; i < kTemplateObjects; ++i) {
        engine::GameObject* parent = i < 8 ? &root : all[(i % 7) + 1];
        engine::GameObject& o = scene.CreateGameObject("Part" + std::to_string(i), parent);
        auto& part = o.AddComponent<Part>();
        part.slot = i;
        part.offset = {static_cast<float>(i), 0, 0};
        all.push_back(&o);
    }
    for (int r = 0; r < kTemplateRefs; ++r) {
        auto* part = all[r + 1]->GetComponent<Part>();
        if (r % 2) {
            part->link = all[(r * 7) % kTemplateObjects];
        } else {
            part->peer = all[(r * 3 + 5) % kTemplateObjects]->GetComponent<Part>();
        }
    }
    return root;
}

// What Instantiate saves a programmer from writing: the same copy, field by field.
engine::GameObject& CopyByHand(engine::Scene& scene, const engine::GameObject& root) {
    std::map<const engine::GameObject*, engine::GameObject*> copies;
    std::vector<std::pair<const Part*, Part*>> parts;
    auto copy = [&](auto& self, const engine::GameObject& from,
                    engine::GameObject* parent) -> engine::GameObject& {
        engine::GameObject& to = scene.CreateGameObject(from.name(), parent, from.activeSelf());
        copies[&from] = &to;
        to.transform().SetLocalPosition(from.transform().localPosition());
        const Part* p = from.GetComponent<Part>();
        Part& q = to.AddComponent<Part>();
        q.weight = p->weight;
        q.slot = p->slot;
        q.offset = p->offset;
        parts.push_back({p, &q});
        for (const engine::GameObject* child : from.children()) {
            self(self, *child, &to);
        }
        return to;
    };
    engine::GameObject& top = copy(copy, root, nullptr);
    for (auto [from, to] : parts) {
        auto link = copies.find(from->link.Get());
        to->link = link != copies.end() ? link->second : from->link.Get();
        if (Part* peer = from->peer.Get()) {
            to->peer = copies.at(&peer->gameObject())->GetComponent<Part>();
        }
    }
    return top;
}

template <bool kByHand>
void InstantiateBench(benchmark::State& state) {
    Register();
    engine::Scene scene;
    engine::GameObject& original = BuildTemplate(scene);
    size_t bytes = 0;
    for (auto _ : state) {
        size_t before = g_allocated_bytes;
        engine::GameObject* copy =
            kByHand ? &CopyByHand(scene, original) : engine::Instantiate(original);
        bytes += g_allocated_bytes - before;
        state.PauseTiming();
        scene.DestroyImmediate(*copy);
        state.ResumeTiming();
    }
    state.counters["bytes/copy"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_Instantiate(benchmark::State& state) {
    InstantiateBench<false>(state);
}
void BM_CopyByHand(benchmark::State& state) {
    InstantiateBench<true>(state);
}

BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyByHand)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const char* a, const char* b, const char* what) {
        if (reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0) {
            std::printf("%s: %.2f\n", what, reporter.times[a] / reporter.times[b]);
        }
    };
    ratio("BM_EngineFrame", "BM_PlainVirtualLoop",
          "engine frame of 1000 updating objects / plain virtual loop over 1000");
    ratio("BM_Instantiate", "BM_CopyByHand", "Instantiate of 50 objects / the same copy by hand");
    return 0;
}
