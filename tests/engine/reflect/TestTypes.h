#pragma once
// Component types for the reflection tests: one with a field of every kind, one that
// records its lifecycle into a journal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::test {

enum class Facing { Left, Right };

struct Range {
    float min = 0;
    float max = 1;
    Ref<GameObject> anchor;
};

struct Mover : Component {
    const char* TypeName() const override { return "Mover"; }
    bool flag = false;
    int count = 0;
    float speed = 1;
    double precise = 0;
    std::string label;
    Vector2 direction;
    Vector3 offset;
    Color tint;
    Facing facing = Facing::Left;
    Ref<GameObject> target;
    Ref<Mover> partner;
    Ref<Transform> pivot;
    std::vector<Ref<GameObject>> waypoints;
    std::vector<float> weights;
    Range range;

    int level() const { return level_; }
    void SetLevel(int level) { level_ = level < 0 ? 0 : level; }

private:
    int level_ = 1;
};

// Hooks recorded as "object:Hook"; Awake also notes what it could see.
struct Recorder : Component {
    static inline std::vector<std::string>* journal = nullptr;
    const char* TypeName() const override { return "Recorder"; }
    Ref<GameObject> peer;  // set from the file; Awake checks it is already there
    std::string lookFor;   // a path Awake looks up with Scene::Find
    void Awake() override {
        Note("Awake");
        if (!lookFor.empty()) {
            Note(scene().Find(lookFor) ? "found " + lookFor : "missed " + lookFor);
        }
        if (peer) {
            Note("peer " + peer->name());
        }
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const std::string& what) {
        if (journal) {
            journal->push_back(gameObject().name() + ":" + what);
        }
    }
};

// A component the registry does not know.
struct Unreflected : Component {
    const char* TypeName() const override { return "Unreflected"; }
};

inline void RegisterTestTypes() {
    ReflectEnum<Facing>("Facing", {{"Left", Facing::Left}, {"Right", Facing::Right}});
    ReflectStruct<Range>("Range")
        .Field("min", &Range::min)
        .Field("max", &Range::max)
        .Field("anchor", &Range::anchor);
    Reflect<Mover>("Mover")
        .Field("flag", &Mover::flag)
        .Field("count", &Mover::count)
        .Field("speed", &Mover::speed)
        .Field("precise", &Mover::precise)
        .Field("label", &Mover::label)
        .Field("direction", &Mover::direction)
        .Field("offset", &Mover::offset)
        .Field("tint", &Mover::tint)
        .Field("facing", &Mover::facing)
        .Field("target", &Mover::target)
        .Field("partner", &Mover::partner)
        .Field("pivot", &Mover::pivot)
        .Field("waypoints", &Mover::waypoints)
        .Field("weights", &Mover::weights)
        .Field("range", &Mover::range)
        .Property("level", &Mover::level, &Mover::SetLevel);
    Reflect<Recorder>("Recorder")
        .Field("peer", &Recorder::peer)
        .Field("lookFor", &Recorder::lookFor);
}

// Registers the types and collects the journal for one test.
class ReflectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        Recorder::journal = &journal;
    }
    void TearDown() override { Recorder::journal = nullptr; }

    std::vector<std::string> journal;  // declared before the scene: its teardown reports
    Scene scene;
};

}  // namespace engine::test
