// The physics step and the animation pass at 1x and 10x object counts, each against a
// hand-written reference doing the same work in the same run:
// - physics: N boxes swaying along a line so that neighbours keep meeting and parting;
//   ours is PhysicsWorld::Step over scene objects with a trigger listener each, the
//   reference drives Box2D directly from plain arrays (the same bodies, the same sync,
//   the same contact walk and pair bookkeeping, a plain callback);
// - animation: N figures of 12 bones and 8 slots looping a walk; ours is
//   AnimationSystem::Update over SkeletonAnimation components with a complete listener,
//   the reference samples the same keys straight from the data into plain matrices.
// Allocations per step or pass are counted by the replaced global operator new below;
// both passes must allocate nothing once running.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerListener.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "CountingAllocator.h"


namespace {

// Also forms the benchmark names: Arg(kBase) registers "BM_PhysicsStep/100", and main rebuilds the
// same string from this constant to find the time.
constexpr int kBase = 100;  // objects at 1x
constexpr float kStep = 0.02f;

// Where box i stands at step s: on a line 1 unit apart, swaying by up to 0.3.
float SwayX(int i, int s) {
    // Neighbours are 0.7 rad apart in phase, so their distance swings between about 0.79 and 1.21
    // while the boxes are 0.8 wide: they touch only near the closest point. Boxes two apart stay
    // at least 1.4 away and never meet. One sway takes 2π / 0.1, about 63 steps.
    return static_cast<float>(i) + 0.3f * std::sin(0.1f * static_cast<float>(s + 7 * i));
}

// Counts each enter and exit its own box hears. Both boxes of a pair carry one, so one meeting
// adds two to the shared total and one parting adds two more. `events` is dereferenced without a
// check and has to be set before the first step.
struct Counter : engine::Component, engine::TriggerListener {
    const char* TypeName() const override { return "Counter"; }
    bool WantsUpdate() const override { return false; }
    void OnTriggerEnter2D(engine::Collider2D&) override { ++*events; }
    void OnTriggerExit2D(engine::Collider2D&) override { ++*events; }
    int64_t* events = nullptr;
};

// Moves every box, steps the world, and reports averages per step. Moving the boxes is inside the
// timed part here and in BM_PhysicsByHand, so the cost of SwayX falls on both sides.
void BM_PhysicsStep(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    engine::Scene scene;
    engine::PhysicsWorld world(scene);
    std::vector<engine::Transform*> boxes;
    int64_t events = 0;
    for (int i = 0; i < n; ++i) {
        engine::GameObject& o = scene.CreateGameObject("box");
        // The same box as the half extents of 0.4 in HandTriggers; a different size would change
        // how often pairs meet and make the two sides incomparable.
        o.AddComponent<engine::BoxCollider2D>().size = {0.8f, 0.8f};
        o.AddComponent<Counter>().events = &events;
        boxes.push_back(&o.transform());
    }
    int s = 0;
    auto step = [&] {
        for (int i = 0; i < n; ++i) {
            boxes[static_cast<size_t>(i)]->SetLocalPosition({SwayX(i, s), 0, 0});
        }
        world.Step(kStep);
        ++s;
    };
    // 100 steps cover more than one full sway of about 63, so every neighbouring pair has been
    // through its closest and its widest distance before anything is counted.
    for (int warm = 0; warm < 100; ++warm) {
        step();
    }
    // Read after the warm-up so that building the scene and the first growth of containers stay
    // out of the figure. The events of the warm-up are dropped for the same reason.
    size_t allocations = g_allocations;
    events = 0;
    for (auto _ : state) {
        step();
    }
    state.counters["allocs/step"] =
        static_cast<double>(g_allocations - allocations) / static_cast<double>(state.iterations());
    // An average to hold against the same counter of BM_PhysicsByHand. The two may run different
    // numbers of iterations and so stop at different points of the sway, so small differences are
    // expected.
    state.counters["events/step"] =
        static_cast<double>(events) / static_cast<double>(state.iterations());
}

// The same with Box2D used by hand.
class HandTriggers : public b2ContactFilter {
public:
    // Builds n boxes at the origin. The index i ties everything together: it is the position in
    // bodies_, positions_ and partners_, and the user data of the fixture.
    explicit HandTriggers(int n) : world_(b2Vec2(0, 0)), partners_(static_cast<size_t>(n)) {
        // Box2D does not refresh a contact when both of its bodies sleep, so a sleeping pair moved
        // by SetTransform would keep an outdated touching flag.
        world_.SetAllowSleeping(false);
        for (int i = 0; i < n; ++i) {
            b2BodyDef def;
            // Box2D makes contacts only where at least one of the two bodies is dynamic. With no
            // gravity and no velocity the bodies still stay where SetTransform puts them.
            def.type = b2_dynamicBody;
            def.gravityScale = 0;
            def.allowSleep = false;
            def.fixedRotation = true;
            b2Body* body = world_.CreateBody(&def);
            b2PolygonShape box;
            // SetAsBox takes half extents, so this box is 0.8 by 0.8.
            box.SetAsBox(0.4f, 0.4f);
            b2FixtureDef fixture;
            fixture.shape = &box;
            // A sensor reports touching but gets no collision response, so overlapping boxes are
            // not pushed apart.
            fixture.isSensor = true;
            fixture.userData.pointer = static_cast<uintptr_t>(i);
            // CreateFixture clones the shape, so `box` may go out of scope at the end of the
            // round.
            body->CreateFixture(&fixture);
            bodies_.push_back(body);
            // Matches the default position of a new body. Step compares against this value, so it
            // has to start equal to where the body really is.
            positions_.push_back({0, 0});
        }
    }

    // Moves the bodies, steps the world, then turns the contact list into events by comparing it
    // with the pairs remembered from the step before. on_event gets the lower index first and is
    // called both when a pair meets and when it parts, without telling which. `to` needs one entry
    // for each body.
    template <class Callback>
    void Step(const std::vector<b2Vec2>& to, Callback on_event) {
        for (size_t i = 0; i < bodies_.size(); ++i) {
            // The exact compare is enough because positions_ holds the very value last passed to
            // SetTransform; a box that did not move skips that call.
            if (to[i].x != positions_[i].x || to[i].y != positions_[i].y) {
                positions_[i] = to[i];
                bodies_[i]->SetTransform(to[i], 0);
            }
        }
        // Sensor contacts are not solved, so one velocity and one position iteration are enough.
        world_.Step(kStep, 1, 1);
        // Advanced before the walk, so a stamp equal to epoch_ can only come from this step.
        ++epoch_;
        for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext()) {
            // Box2D keeps a contact while the enlarged bounding boxes overlap, which is earlier
            // and longer than the shapes themselves touch.
            if (!c->IsTouching()) {
                continue;
            }
            auto a = static_cast<uint32_t>(c->GetFixtureA()->GetUserData().pointer);
            auto b = static_cast<uint32_t>(c->GetFixtureB()->GetUserData().pointer);
            // A pair is stored only under its lower index: fixtures (5, 4) and (4, 5) both end up
            // in partners_[4]. Otherwise a contact made again with its fixtures swapped would look
            // like a new pair.
            if (a > b) {
                std::swap(a, b);
            }
            bool found = false;
            for (Pair& p : partners_[a]) {
                if (p.other == b) {
                    p.seen = epoch_;
                    found = true;
                }
            }
            if (!found) {
                // Stamped with the current epoch, so the sweep below does not report the new pair
                // as parted at once.
                partners_[a].push_back({b, epoch_});
                on_event(a, b);
            }
        }
        // Whatever was not stamped during the walk no longer touches, whether its contact is gone
        // or merely stopped touching.
        for (uint32_t a = 0; a < partners_.size(); ++a) {
            auto& list = partners_[a];
            // Runs from the last index down to 0 without wrapping the unsigned j. Going backwards
            // also makes the removal below correct: the entry moved into slot j comes from the
            // end, which was already checked. pop_back keeps the capacity, so a pair that meets
            // again needs no new memory.
            for (size_t j = list.size(); j-- > 0;) {
                if (list[j].seen != epoch_) {
                    on_event(a, list[j].other);
                    list[j] = list.back();
                    list.pop_back();
                }
            }
        }
    }

private:
    // `other` is the higher index of the pair, the lower one being the position in partners_;
    // `seen` is the last epoch in which the two touched.
    struct Pair {
        uint32_t other;
        uint64_t seen;
    };
    // Owns the bodies that bodies_ points to.
    b2World world_;
    std::vector<b2Body*> bodies_;
    std::vector<b2Vec2> positions_;
    std::vector<std::vector<Pair>> partners_;
    uint64_t epoch_ = 0;
};

// The same warm-up, motion and counters as BM_PhysicsStep. `to` is sized once and overwritten each
// step, so the driver itself adds no allocations.
void BM_PhysicsByHand(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    HandTriggers triggers(n);
    std::vector<b2Vec2> to(static_cast<size_t>(n));
    int64_t events = 0;
    int s = 0;
    auto step = [&] {
        for (int i = 0; i < n; ++i) {
            to[static_cast<size_t>(i)] = {SwayX(i, s), 0};
        }
        // Both sides of a pair hear it, as with the engine's listeners.
        triggers.Step(to, [&](uint32_t, uint32_t) { events += 2; });
        ++s;
    };
    for (int warm = 0; warm < 100; ++warm) {
        step();
    }
    size_t allocations = g_allocations;
    events = 0;
    for (auto _ : state) {
        step();
    }
    state.counters["allocs/step"] =
        static_cast<double>(g_allocations - allocations) / static_cast<double>(state.iterations());
    state.counters["events/step"] =
        static_cast<double>(events) / static_cast<double>(state.iterations());
}

// A figure of 12 bones (a root, a spine of 3, two arms and two legs of 2, a head), 8
// slots, and a 0.8 s walk keying 8 rotations, the root's translation and one colour.
std::string FigureJson() {
    // Every bone comes after its parent. BM_AnimationByHand depends on that order, since it
    // computes the world matrices in a single sweep.
    std::string bones = R"({"name": "root"}, {"name": "hip", "parent": "root", "y": 0.6},
        {"name": "spine", "parent": "hip", "y": 0.3}, {"name": "chest", "parent": "spine", "y": 0.3},
        {"name": "head", "parent": "chest", "y": 0.3},
        {"name": "armL", "parent": "chest", "x": -0.2}, {"name": "handL", "parent": "armL", "y": -0.3},
        {"name": "armR", "parent": "chest", "x": 0.2}, {"name": "handR", "parent": "armR", "y": -0.3},
        {"name": "legL", "parent": "hip", "x": -0.1}, {"name": "footL", "parent": "legL", "y": -0.3},
        {"name": "legR", "parent": "hip", "x": 0.1})";
    std::string slots, skin, rotations;
    // Each name serves three times: as the slot, as the bone it hangs on and as the bone that gets
    // a rotation timeline. All of them have to exist in `bones` above.
    const char* slotBones[] = {"hip", "chest", "head", "armL", "handL", "armR", "handR", "legL"};
    for (int i = 0; i < 8; ++i) {
        std::string s = slotBones[i];
        slots += std::string(i ? "," : "") + R"({"name": ")" + s + R"(", "bone": ")" + s +
                 R"(", "attachment": "a"})";
        skin += std::string(i ? "," : "") + "\"" + s +
                R"(": {"a": {"type": "box", "width": 0.2, "height": 0.3}})";
        // The first and last key are equal, so the swing from -20 to 20 and back loops without a
        // jump.
        rotations += std::string(i ? "," : "") + "\"" + s +
                     R"(": {"rotate": [{"time": 0, "angle": -20}, {"time": 0.4, "angle": 20},
                                        {"time": 0.8, "angle": -20}]})";
    }
    // The comma before "root" is valid JSON only because `rotations` holds at least one entry.
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" +
           skin + R"(}}, "animations": {"walk": {"duration": 0.8, "bones": {)" + rotations +
           R"(, "root": {"translate": [{"time": 0}, {"time": 0.4, "y": 0.05}, {"time": 0.8}]}},
           "slots": {"head": {"color": [{"time": 0, "color": [1, 1, 1, 1]},
                                         {"time": 0.8, "color": [1, 0.8, 0.8, 1]}]}}}}})";
}

void BM_AnimationPass(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    engine::Scene scene;
    engine::AnimationSystem system(scene);
    if (!system.LoadData("walker", FigureJson())) {
        state.SkipWithError("the figure did not load");
        return;
    }
    int64_t completes = 0;
    for (int i = 0; i < n; ++i) {
        engine::GameObject& o = scene.CreateGameObject("walker");
        o.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        auto& s = o.AddComponent<engine::SkeletonAnimation>();
        s.skeletonData = "walker";
        // Spreads the figures over the walk so that they do not all loop in the same pass. The
        // reference starts its figures at the same offsets.
        s.SetAnimation(0, "walk", true)->trackTime = 0.01 * i;
        s.state()->AddCompleteListener([&completes](const engine::TrackEntry&) { ++completes; });
    }
    // 60 passes of 1/60 s make one second, longer than the 0.8 s walk, so every figure has wrapped
    // at least once before allocations are counted.
    for (int warm = 0; warm < 60; ++warm) {
        system.Update(1.0f / 60);
    }
    size_t allocations = g_allocations;
    for (auto _ : state) {
        system.Update(1.0f / 60);
    }
    state.counters["allocs/pass"] =
        static_cast<double>(g_allocations - allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(completes);
}

// The same walk by hand: plain arrays of local values and matrices per figure, keys read
// from the same data, the same setup-pose reset, interpolation and world transforms.
void BM_AnimationByHand(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    // Parsed once and shared by all figures. `walk`, `skin` and the attachment pointers refer into
    // it, so it has to outlive the passes; value() throws if the figure does not load.
    auto data = engine::LoadSkeletonData(FigureJson(), "walker").value();
    const engine::Animation& walk = *data->FindAnimation("walk");
    size_t bones = data->bones.size();
    // The working state of one figure, with x, y, rotation and world indexed by bone, and colors
    // and attachments by slot. `passes` is the number of whole loops already counted.
    struct Figure {
        double time = 0;
        int64_t passes = 0;
        std::vector<float> x, y, rotation;
        std::vector<engine::Affine2D> world;
        std::vector<engine::Color> colors;
        std::vector<const engine::Attachment*> attachments;
    };
    const engine::Skin& skin = *data->FindSkin("default");
    std::vector<Figure> figures(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Figure& f = figures[static_cast<size_t>(i)];
        f.time = 0.01 * i;
        // Everything gets its final size here; a pass only overwrites elements, which keeps it
        // free of allocations.
        f.x.resize(bones);
        f.y.resize(bones);
        f.rotation.resize(bones);
        f.world.resize(bones);
        f.colors.resize(data->slots.size());
        f.attachments.resize(data->slots.size());
    }
    // Linear interpolation of one channel. Keys must be non-empty and sorted by time, with the
    // first not later than t. For the rotation keys at t = 0.2, k stays 0, u is 0.5 and the result
    // is -20 + 40 * 0.5 = 0. Past the last key its value is held. The `<=` moves on to the later
    // of two keys with equal times, so the division never meets a zero-length span.
    auto sample = [](const std::vector<engine::Keyframe>& keys, float t, int channel) {
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].time <= t) {
            ++k;
        }
        if (k + 1 >= keys.size()) {
            return keys[k].values[channel];
        }
        float u = (t - keys[k].time) / (keys[k + 1].time - keys[k].time);
        return keys[k].values[channel] +
               (keys[k + 1].values[channel] - keys[k].values[channel]) * u;
    };
    int64_t completes = 0;
    auto pass = [&] {
        for (Figure& f : figures) {
            f.time += 1.0 / 60;
            // The small offset absorbs the rounding of repeated additions of 1/60: after 48 passes
            // a time a hair under 0.8 still counts as one finished loop. The fmod below uses the
            // same offset, so the loop count and the position in the walk agree.
            auto done = static_cast<int64_t>(std::floor((f.time + 1e-6) / walk.duration));
            // Adds the difference, not one, because a figure may have several loops behind it:
            // number 999 starts at 9.99 s and adds 12 in its first pass, which falls in the
            // warm-up.
            completes += done - f.passes;
            f.passes = done;
            float t = static_cast<float>(std::fmod(f.time + 1e-6, walk.duration));
            for (size_t b = 0; b < bones; ++b) {
                // Timelines add to these values, so without the reset the offsets of each pass
                // would pile up on the last.
                f.x[b] = data->bones[b].x;
                f.y[b] = data->bones[b].y;
                f.rotation[b] = data->bones[b].rotation;
            }
            for (size_t sl = 0; sl < data->slots.size(); ++sl) {
                f.colors[sl] = data->slots[sl].color;
                f.attachments[sl] = skin.Find(static_cast<int>(sl), data->slots[sl].attachment);
            }
            for (const engine::BoneTimeline& tl : walk.bones) {
                auto b = static_cast<size_t>(tl.bone);
                // Whatever is not a rotation is taken as a translation. This holds because the
                // walk keys no other bone property; adding one to FigureJson needs a branch here.
                if (tl.property == engine::BoneTimeline::Property::Rotate) {
                    f.rotation[b] += sample(tl.keys, t, 0);
                } else {
                    f.x[b] += sample(tl.keys, t, 0);
                    f.y[b] += sample(tl.keys, t, 1);
                }
            }
            for (const engine::SlotColorTimeline& tl : walk.colors) {
                // A colour replaces the setup value, unlike the bone offsets. Halfway, at t = 0.4,
                // the head's green is 0.9.
                f.colors[static_cast<size_t>(tl.slot)] = {
                    sample(tl.keys, t, 0), sample(tl.keys, t, 1), sample(tl.keys, t, 2),
                    sample(tl.keys, t, 3)};
            }
            for (size_t b = 0; b < bones; ++b) {
                engine::Affine2D local =
                    engine::Affine2D::FromTRS(f.x[b], f.y[b], f.rotation[b], 1, 1);
                int parent = data->bones[b].parent;
                // A negative parent marks a root. Any other parent must have a lower index, or
                // this would read its matrix from the previous pass.
                f.world[b] = parent < 0 ? local : f.world[static_cast<size_t>(parent)] * local;
            }
        }
    };
    for (int warm = 0; warm < 60; ++warm) {
        pass();
    }
    size_t allocations = g_allocations;
    for (auto _ : state) {
        pass();
        // Makes the compiler assume that reachable memory is read here, since the matrices and
        // colours are not used after the pass.
        benchmark::ClobberMemory();
    }
    state.counters["allocs/pass"] =
        static_cast<double>(g_allocations - allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(completes);
}

// N sprites, a tenth of them parents of the rest, spread over 4 layers and 8 orders.
std::vector<engine::SpriteRenderer*> Sprites(engine::Scene& scene, int n) {
    std::vector<engine::SpriteRenderer*> sprites;
    std::vector<engine::GameObject*> parents;
    for (int i = 0; i < n; ++i) {
        // Indices 0, 10, 20 and so on are roots, and the nine that follow each are its children.
        // Index 0 always becomes a parent, so back() is never called on an empty list.
        engine::GameObject* parent = i % 10 == 0 || parents.empty() ? nullptr : parents.back();
        engine::GameObject& o = scene.CreateGameObject("sprite", parent);
        o.transform().SetLocalPosition({0, 0, static_cast<float>(i % 3)});
        auto& s = o.AddComponent<engine::SpriteRenderer>();
        s.sortingLayer = i % 4;
        // Since 7 and 8 share no factor, the orders run 0, 7, 6, 5 and so on through all eight.
        // Layer and order both depend only on i modulo 8, so just 8 combinations occur: 1000
        // sprites give 125 in each, and the later sort keys have to decide between them.
        s.sortingOrder = (i * 7) % 8;
        sprites.push_back(&s);
        if (!parent) {
            parents.push_back(&o);
        }
    }
    return sprites;
}

void BM_CollectDrawList(benchmark::State& state) {
    engine::Scene scene;
    Sprites(scene, static_cast<int>(state.range(0)));
    std::vector<engine::DrawItem> items;
    // An untimed first call lets `items` grow, so that growth is not charged to the counted
    // frames.
    engine::CollectDrawList(scene, items);
    size_t allocations = g_allocations;
    for (auto _ : state) {
        engine::CollectDrawList(scene, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["allocs/frame"] =
        static_cast<double>(g_allocations - allocations) / static_cast<double>(state.iterations());
}

void BM_DrawListByHand(benchmark::State& state) {
    engine::Scene scene;
    std::vector<engine::SpriteRenderer*> sprites = Sprites(scene, static_cast<int>(state.range(0)));
    struct Item {
        engine::SpriteRenderer* sprite;
        int layer, order;
        float z;
        uint32_t sequence;
    };
    std::vector<Item> items;
    // Room for every sprite, so push_back never reallocates inside the timed loop.
    items.reserve(sprites.size());
    for (auto _ : state) {
        items.clear();
        for (engine::SpriteRenderer* s : sprites) {
            if (s->IsActiveAndEnabled()) {
                // The sequence is the size before the push, which is the sprite's place among
                // those kept.
                items.push_back({s, s->sortingLayer, s->sortingOrder, s->transform().position().z,
                                 static_cast<uint32_t>(items.size())});
            }
        }
        // Sorts by layer, then order, both ascending, then by z descending, so of two equal
        // sprites the one at z = 2 comes before the one at z = 0. The sequence settles the
        // remaining ties; std::sort is not stable and could otherwise order them arbitrarily.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.layer != b.layer) {
                return a.layer < b.layer;
            }
            if (a.order != b.order) {
                return a.order < b.order;
            }
            if (a.z != b.z) {
                return a.z > b.z;
            }
            return a.sequence < b.sequence;
        });
        benchmark::DoNotOptimize(items.data());
    }
}

// Both sizes and the time unit must stay the same within a pair: main divides the reported times
// directly, and those are expressed in this unit.
BENCHMARK(BM_PhysicsStep)->Arg(kBase)->Arg(10 * kBase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsByHand)->Arg(kBase)->Arg(10 * kBase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationPass)->Arg(kBase)->Arg(10 * kBase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationByHand)->Arg(kBase)->Arg(10 * kBase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectDrawList)->Arg(kBase)->Arg(10 * kBase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawListByHand)->Arg(kBase)->Arg(10 * kBase)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class still prints the usual table; this override only keeps the times in
        // addition.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Wall time per iteration, keyed by the full name including the size. When a name is
            // reported again, the last run wins.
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
    auto& t = reporter.times;
    auto name = [](const char* bench, int n) {
        return std::string(bench) + "/" + std::to_string(n);
    };
    auto ratio = [&](const std::string& a, const std::string& b, const std::string& what) {
        // A benchmark left out by a filter flag has no entry, so its line is skipped. Checking
        // count first also keeps operator[] from inserting an empty time.
        if (t.count(a) && t.count(b) && t[b] > 0) {
            std::printf("%s: %.2f\n", what.c_str(), t[a] / t[b]);
        }
    };
    auto growth = [&](const char* bench, const char* what) {
        std::string one = name(bench, kBase), ten = name(bench, 10 * kBase);
        if (t.count(one) && t.count(ten) && t[one] > 0) {
            double r = t[ten] / t[one];
            // Time growing as n^e gives r = 10^e for ten times the objects, so log10(r) is the
            // exponent: 10x the time prints 1.00, 20x prints 1.30. This holds only while the two
            // sizes differ by exactly ten.
            std::printf("%s, 10x the objects: %.2fx the time (exponent %.2f)\n", what, r,
                        std::log10(r));
        }
    };
    for (int n : {kBase, 10 * kBase}) {
        std::string count = std::to_string(n);
        ratio(name("BM_PhysicsStep", n), name("BM_PhysicsByHand", n),
              "physics step of " + count + " triggers / Box2D by hand");
        ratio(name("BM_AnimationPass", n), name("BM_AnimationByHand", n),
              "animation pass of " + count + " figures / the same sampling by hand");
        ratio(name("BM_CollectDrawList", n), name("BM_DrawListByHand", n),
              "draw order of " + count + " sprites / a flat list sorted by hand");
    }
    growth("BM_PhysicsStep", "physics step");
    growth("BM_PhysicsByHand", "Box2D by hand");
    growth("BM_AnimationPass", "animation pass");
    growth("BM_AnimationByHand", "animation by hand");
    growth("BM_CollectDrawList", "draw order");
    return 0;
}
