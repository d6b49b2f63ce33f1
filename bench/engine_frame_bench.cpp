// One engine frame over 1,000 objects with an Update component each, against a plain
// loop calling a virtual Update on 1,000 heap objects; and Instantiate of a 50-object
// template with 20 internal references, against building the same copy by hand.
// Allocations are counted by the replaced global operator new below.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "CountingAllocator.h"
#include "engine/loop/Engine.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"

namespace {

// The figure titles in main spell out 1000, 50 and 20 as text, so changing one of these constants
// means changing its title too.
constexpr int kObjects = 1000;
// Counts the root, so 49 parts hang below it.
constexpr int kTemplateObjects = 50;
// Must stay below kTemplateObjects: reference r is set on object r + 1, so 20 references use
// objects 1 to 20.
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

// Runs at each entry of InstantiateBench, so the registry meets the same type repeatedly.
// CopyByHand copies these same five fields; a field added to Part belongs in both places for the
// two copies to stay comparable.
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
        // Makes the compiler treat the updated angles as observed, so it cannot drop or merge the
        // passes.
        benchmark::ClobberMemory();
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine engine;
    // Read once the engine exists, so its own set-up is left out of the bytes per object. Names,
    // components and growth of the scene's containers are counted.
    size_t before = g_allocated_bytes;
    for (int i = 0; i < kObjects; ++i) {
        engine.scene().CreateGameObject("Spinner" + std::to_string(i)).AddComponent<Spinner>();
    }
    size_t per_object = (g_allocated_bytes - before) / kObjects;
    engine.Frame();  // runs every Start
    // The baseline follows the first frame, which keeps the work of starting 1,000 objects out of
    // the per-frame figure.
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
        // Objects 1 to 7 sit directly below the root; 8 to 49 are dealt out among those seven, six
        // each. For example, 8 goes under object 2 and 14 under object 1, both already created.
        engine::GameObject* parent = i < 8 ? &root : all[(i % 7) + 1];
        engine::GameObject& o = scene.CreateGameObject("Part" + std::to_string(i), parent);
        auto& part = o.AddComponent<Part>();
        part.slot = i;
        part.offset = {static_cast<float>(i), 0, 0};
        all.push_back(&o);
    }
    // Odd r sets a link to an object, even r a peer to a component, ten of each. The modulo keeps
    // targets inside the template: r = 9 links object 10 to object 13 (63 % 50), and r = 16 gives
    // object 17 the peer 3 (53 % 50).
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
    // Filled while the tree is copied, then used to turn references to originals into references
    // to their copies.
    std::map<const engine::GameObject*, engine::GameObject*> copies;
    std::vector<std::pair<const Part*, Part*>> parts;
    // A lambda cannot name itself, so it receives itself as an argument to recurse. Each parent is
    // created before its children, which need it.
    auto copy = [&](auto& self, const engine::GameObject& from,
                    engine::GameObject* parent) -> engine::GameObject& {
        engine::GameObject& to = scene.CreateGameObject(from.name(), parent, from.activeSelf());
        copies[&from] = &to;
        to.transform().SetLocalPosition(from.transform().localPosition());
        // Every object in the tree must carry a Part, as BuildTemplate ensures; the pointer is
        // used unchecked.
        const Part* p = from.GetComponent<Part>();
        Part& q = to.AddComponent<Part>();
        q.weight = p->weight;
        q.slot = p->slot;
        q.offset = p->offset;
        // References wait for a second pass, because a target may not have been copied yet.
        parts.push_back({p, &q});
        for (const engine::GameObject* child : from.children()) {
            self(self, *child, &to);
        }
        return to;
    };
    engine::GameObject& top = copy(copy, root, nullptr);
    for (auto [from, to] : parts) {
        // A null link, or one leading outside the tree, is not in the map and is carried over
        // unchanged.
        auto link = copies.find(from->link.Get());
        to->link = link != copies.end() ? link->second : from->link.Get();
        // A null peer stays unset. Any other must belong to the copied tree, since at() throws for
        // an unknown object.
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
    // Only the copy is timed (by hand): destroying it again between iterations is not
    // part of the figure, and pausing the timer on each would cost more than the copy.
    for (auto _ : state) {
        // Both reads of the byte counter lie outside the timed span, and the second comes before
        // the copy is destroyed, so only the copy's allocations are added.
        size_t before = g_allocated_bytes;
        const auto begin = std::chrono::steady_clock::now();
        engine::GameObject* copy =
            kByHand ? &CopyByHand(scene, original) : engine::Instantiate(original);
        const auto end = std::chrono::steady_clock::now();
        bytes += g_allocated_bytes - before;
        // Takes effect only with UseManualTime, set where both benchmarks are registered.
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        // No frame runs in this loop to carry out a deferred destroy, so the copy is removed at
        // once and the scene stays the same size for each iteration.
        scene.DestroyImmediate(*copy);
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

// Five repetitions each, the median kept.
void Medians(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_PlainVirtualLoop)->Apply(Medians);
BENCHMARK(BM_EngineFrame)->Apply(Medians);
BENCHMARK(BM_Instantiate)->Apply(Medians)->UseManualTime();
BENCHMARK(BM_CopyByHand)->Apply(Medians)->UseManualTime();

}  // namespace

// The names passed to Time must match the registered function names, and the printed unit must
// match the one set in Medians.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::PrintFigure({"engine frame of 1000 updating objects", "Engine::Frame",
                        reporter.Time("BM_EngineFrame"), "plain virtual loop over 1000",
                        reporter.Time("BM_PlainVirtualLoop"), "us", 0, "median of 5 repetitions"});
    bench::PrintFigure({"copy of a 50-object template with 20 inner references", "Instantiate",
                        reporter.Time("BM_Instantiate"), "the same copy by hand",
                        reporter.Time("BM_CopyByHand"), "us", 0, "median of 5 repetitions"});
    return 0;
}
