/*
 * Places boxes and circles in a scene, steps the physics world, and checks which trigger events
 * reach the objects and which shapes a point query finds. The fixture's Box gives an object a
 * collider and a Probe, so an overlap between two such objects writes two journal lines, one from
 * each side. Step empties the journal first, so what a test reads afterwards belongs to the latest
 * step or to changes made since. The last tests do without the fixture: one lets the engine drive
 * the world, the other destroys the world before its scene.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/TriggerListener.h"

namespace engine {
namespace {

// Writes "<object> enter <other object>" lines into a shared journal.
struct Probe : Component, TriggerListener {
    std::vector<std::string>* journal = nullptr;
    std::function<void(Collider2D&)> onEnter;
    const char* TypeName() const override { return "Probe"; }
    void OnTriggerEnter2D(Collider2D& other) override {
        journal->push_back(gameObject().name() + " enter " + other.gameObject().name() + "/" +
                           other.tag());
        // Called after the line is in the journal, so a callback that destroys objects does not
        // lose the record.
        if (onEnter) {
            onEnter(other);
        }
    }
    void OnTriggerExit2D(Collider2D& other) override {
        journal->push_back(gameObject().name() + " exit " + other.gameObject().name());
    }
};

class PhysicsWorldTest : public ::testing::Test {
protected:
    GameObject& Box(const std::string& name, Vector2 at, Vector2 size = {1, 1}) {
        GameObject& o = scene.CreateGameObject(name);
        o.SetTag(name == "hero" ? "Player" : "Monster");
        o.transform().SetLocalPosition({at.x, at.y, 0});
        o.AddComponent<BoxCollider2D>().size = size;
        o.AddComponent<Probe>().journal = &journal;
        return o;
    }
    void Step() {
        journal.clear();
        world.Step(0.02f);
    }

    // The world is built on the scene, so the scene comes first; members die in reverse order,
    // which ends the world while its scene still stands.
    Scene scene;
    PhysicsWorld world{scene};
    std::vector<std::string> journal;
};

TEST_F(PhysicsWorldTest, OverlapSendsEnterToBothObjectsThenExitWhenApart) {
    GameObject& hero = Box("hero", {0, 0});
    GameObject& fox = Box("fox", {3, 0});
    Step();
    EXPECT_TRUE(journal.empty());

    // Unit boxes reach 0.5 each way, so centres 0.8 apart overlap by 0.2.
    fox.transform().SetLocalPosition({0.8f, 0, 0});
    Step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"hero enter fox/Monster", "fox enter hero/Player"}));
    EXPECT_TRUE(hero.GetComponent<Collider2D>()->IsTouching(*fox.GetComponent<Collider2D>()));
    Step();
    EXPECT_TRUE(journal.empty()) << "staying inside sends nothing";

    fox.transform().SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"hero exit fox", "fox exit hero"}));
    EXPECT_EQ(world.TouchingPairCount(), 0u);
}

TEST_F(PhysicsWorldTest, EndingACollidersPartSendsItsExitsAtOnce) {
    // Each way of taking a collider out of play, with the exits it must send.
    struct Case {
        const char* name;
        std::function<void(Scene&, GameObject& hero)> end;
        std::vector<std::string> exits;
    };
    // Losing only its collider leaves the hero's Probe able to hear the exit. When the whole
    // object is switched off or destroyed, the fox alone is told.
    const std::vector<Case> cases = {
        {"collider disabled",
         [](Scene&, GameObject& h) { h.GetComponent<Collider2D>()->SetEnabled(false); },
         {"hero exit fox", "fox exit hero"}},
        {"object deactivated",
         [](Scene&, GameObject& h) { h.SetActive(false); },
         {"fox exit hero"}},
        {"object destroyed",
         [](Scene& s, GameObject& h) { s.DestroyImmediate(h); },
         {"fox exit hero"}},
        {"collider destroyed",
         [](Scene& s, GameObject& h) { s.DestroyImmediate(*h.GetComponent<Collider2D>()); },
         {"hero exit fox", "fox exit hero"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& hero = Box("hero", {0, 0});
        GameObject& fox = Box("fox", {0.5f, 0});
        // Taken now because the reference to the hero is dead after the case that destroys the
        // object.
        ObjectId heroId = hero.Id();
        Step();
        ASSERT_EQ(journal.size(), 2u);
        // The exits arrive outside any Step, so the two enters must be cleared by hand.
        journal.clear();
        c.end(scene, hero);
        EXPECT_EQ(journal, c.exits);
        EXPECT_EQ(world.TouchingPairCount(), 0u);
        Step();
        EXPECT_TRUE(journal.empty()) << "no second exit from the step";
        scene.DestroyImmediate(fox);
        // In the destroyed case the id no longer resolves to an object; in the others the hero is
        // removed here so it cannot touch the next case's boxes.
        if (auto* left = dynamic_cast<GameObject*>(ObjectTable::Resolve(heroId))) {
            scene.DestroyImmediate(*left);
        }
    }
}

TEST_F(PhysicsWorldTest, ReenablingWhileOverlappingMakesANewEnter) {
    // An attack area switched on for each swing must hit a target standing beside it.
    GameObject& hero = Box("hero", {0, 0});
    Box("fox", {0.9f, 0});
    auto& area = *hero.GetComponent<Collider2D>();
    for (int swing = 0; swing < 3; ++swing) {
        Step();
        EXPECT_EQ(journal.size(), 2u) << "swing " << swing;
        area.SetEnabled(false);
        Step();
        area.SetEnabled(true);
    }
}

TEST_F(PhysicsWorldTest, OverlapEndedBeforeItsEnterWasToldSendsNothing) {
    // The hero overlaps the fox and the bird (which do not overlap each other). Whoever
    // hears of an overlap first destroys the third object, whose overlap with the hero
    // was found in the same step but not yet told: it must send neither enter nor exit.
    GameObject& hero = Box("hero", {0, 0});
    // The fox is 0.5 and the bird 0.6 from the hero, on opposite sides, so they are 1.1 apart and
    // clear of each other.
    GameObject& fox = Box("fox", {0.5f, 0});
    GameObject& bird = Box("bird", {-0.6f, 0});
    bool done = false;
    for (GameObject* self : {&hero, &fox, &bird}) {
        // self is copied, since the loop variable is gone when the callback runs; done, fox and
        // bird are captured by reference and live through the Step.
        self->GetComponent<Probe>()->onEnter = [&, self](Collider2D& other) {
            for (GameObject* third : {&fox, &bird}) {
                // done limits this to one destruction. If the hero hears of the fox first, the
                // bird is the third; if the pair with the bird comes first, it is the fox.
                if (!done && third != self && third != &other.gameObject()) {
                    done = true;
                    scene.DestroyImmediate(*third);
                }
            }
        };
    }
    Step();
    ASSERT_TRUE(done);
    ASSERT_EQ(journal.size(), 2u) << "one pair told, both sides, nothing else";
    for (const std::string& line : journal) {
        EXPECT_NE(line.find("hero"), std::string::npos) << line;
    }
    EXPECT_EQ(world.ColliderCount(), 2u);
    EXPECT_EQ(world.TouchingPairCount(), 1u);
    Step();
    EXPECT_TRUE(journal.empty());
}

TEST_F(PhysicsWorldTest, ShapesFollowTheirTransforms) {
    // Each case: a probe box at the origin against one other collider; touching or not.
    struct Case {
        const char* name;
        std::function<void(GameObject&)> place;
        bool touching;
    };
    auto circle = [](float r, Vector2 off = {}) {
        return [r, off](GameObject& o) {
            auto& c = o.AddComponent<CircleCollider2D>();
            c.radius = r;
            c.offset = off;
        };
    };
    auto box = [](Vector2 size, Vector2 off = {}) {
        return [size, off](GameObject& o) {
            auto& b = o.AddComponent<BoxCollider2D>();
            b.size = size;
            b.offset = off;
        };
    };
    // Copies its arguments into the returned function, which runs later in the case loop, after
    // they are gone.
    auto at = [](Vector2 p, auto add, Vector3 scale = Vector3::One(), float rotation = 0) {
        return [=](GameObject& o) {
            o.transform().SetLocalPosition({p.x, p.y, 0});
            o.transform().SetLocalScale(scale);
            o.transform().SetLocalRotation(rotation);
            add(o);
        };
    };
    // The probe covers -0.5 to 0.5 on both axes. A circle at 1.3 is 0.8 from its edge, within
    // radius 0.9, while at 1.5 it is 1.0 away. The offset gives 3 - 2.2 = 0.8, and the mirrored
    // scale turns +2.2 into the same. Scaled by 3.2, the box at 2 starts at 0.4. The long box
    // reaches down to 0.2; turned by 90 degrees it is only 0.2 high and stops at 2.1.
    const std::vector<Case> cases = {
        {"circle within reach", at({1.3f, 0}, circle(0.9f)), true},
        {"circle out of reach", at({1.5f, 0}, circle(0.9f)), false},
        {"offset brings a box in", at({3, 0}, box({1, 1}, {-2.2f, 0})), true},
        {"mirrored scale turns the offset round", at({3, 0}, box({1, 1}, {2.2f, 0}), {-1, 1, 1}),
         true},
        {"scale grows the box", at({2, 0}, box({1, 1}), {3.2f, 1, 1}), true},
        {"a long box reaches down to the probe", at({0, 2.2f}, box({0.2f, 4})), true},
        {"turned, it lies above the probe", at({0, 2.2f}, box({0.2f, 4}), Vector3::One(), 90),
         false},
        {"zero size touches nothing", at({0, 0}, box({0, 1})), false},
        {"negative radius touches nothing", at({0, 0}, circle(-1)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& probe = Box("hero", {0, 0});
        GameObject& other = scene.CreateGameObject("other");
        c.place(other);
        Step();
        EXPECT_EQ(probe.GetComponent<Collider2D>()->IsTouching(*other.GetComponent<Collider2D>()),
                  c.touching);
        scene.DestroyImmediate(probe);
        scene.DestroyImmediate(other);
    }
}

TEST_F(PhysicsWorldTest, CollidersOfOneObjectNeverTouchEachOther) {
    GameObject& hero = Box("hero", {0, 0});
    hero.AddComponent<CircleCollider2D>();
    Step();
    EXPECT_TRUE(journal.empty());
    // Both colliders are registered, so the empty journal comes from their shared object and not
    // from a missing shape.
    EXPECT_EQ(world.ColliderCount(), 2u);
}

TEST_F(PhysicsWorldTest, ChildFollowsItsParent) {
    GameObject& hero = Box("hero", {0, 0});
    GameObject& root = scene.CreateGameObject("root");
    GameObject& fox = scene.CreateGameObject("fox", &root);
    fox.AddComponent<BoxCollider2D>();
    fox.AddComponent<Probe>().journal = &journal;
    // Moved before the first step, because at the origin the child would lie on the hero at once.
    // The fox's own position is left alone throughout.
    root.transform().SetLocalPosition({10, 0, 0});
    Step();
    EXPECT_TRUE(journal.empty());
    root.transform().SetLocalPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(journal.size(), 2u);
    (void)hero;
}

// What a pointer over the world finds: the shapes as their transforms stand at the
// moment of asking, turned, scaled and offset as a step would place them.
TEST_F(PhysicsWorldTest, APointFindsTheShapesThatHoldItNow) {
    GameObject& wide = Box("wide", {0, 0}, {4, 1});  // x -2 .. 2, y -0.5 .. 0.5
    GameObject& turned = Box("turned", {10, 0}, {4, 1});
    turned.transform().SetLocalRotation(90);  // now x 9.5 .. 10.5, y -2 .. 2
    GameObject& ring = scene.CreateGameObject("ring");
    ring.transform().SetLocalPosition({0, 10, 0});
    ring.transform().SetLocalScale({2, 0.5f, 1});           // the larger scale counts: radius 1
    ring.AddComponent<CircleCollider2D>().offset = {1, 0};  // centre (2, 10)
    GameObject& off = Box("off", {20, 0});
    off.GetComponent<BoxCollider2D>()->SetEnabled(false);
    Step();
    // Moved after the step: the query sees where it is, not where the step left it.
    wide.transform().SetLocalPosition({0, -20, 0});

    struct Case {
        Vector2 point;
        const char* found;
    };
    std::vector<Collider2D*> hits;
    // (1.9, 0) is where wide used to be, and (11.5, 0) would be inside turned only without its
    // rotation. (2.9, 10) is 0.9 from the ring's centre, while (0.5, 10) is 1.5 away, beyond
    // radius 1. (20, 0) lies on the disabled box, and a NaN coordinate finds nothing.
    for (const Case& c :
         {Case{{1.9f, -19.6f}, "wide"}, Case{{1.9f, 0}, ""}, Case{{2.1f, -20}, ""},
          Case{{10, 1.9f}, "turned"}, Case{{11.5f, 0}, ""}, Case{{2.9f, 10}, "ring"},
          Case{{0.5f, 10}, ""}, Case{{20, 0}, ""}, Case{{NAN, 0}, ""}}) {
        // The same vector serves every query, so each call must replace the earlier hits: the
        // empty result expected right after wide depends on it.
        world.OverlapPoint(c.point, hits);
        std::string found;
        for (Collider2D* hit : hits) {
            found += hit->gameObject().name();
        }
        EXPECT_EQ(found, c.found) << c.point.x << ", " << c.point.y;
    }
}

// A collider for queries only (a click area) overlaps nothing, even from the start, and
// switching an overlapping one to it ends the overlap.
TEST_F(PhysicsWorldTest, AColliderForQueriesOnlyOverlapsNothing) {
    Box("hero", {0, 0});
    GameObject& crate = Box("crate", {0.7f, 0});
    crate.GetComponent<BoxCollider2D>()->queriesOnly = true;
    GameObject& fox = Box("fox", {-0.7f, 0});
    // Sorts the journal in place and returns a copy, so the check does not depend on which side is
    // told first.
    auto sorted = [this] {
        std::sort(journal.begin(), journal.end());
        return journal;
    };
    Step();
    EXPECT_EQ(sorted(),
              (std::vector<std::string>{"fox enter hero/Player", "hero enter fox/Monster"}));
    fox.GetComponent<BoxCollider2D>()->queriesOnly = true;
    Step();
    EXPECT_EQ(sorted(), (std::vector<std::string>{"fox exit hero", "hero exit fox"}));
    std::vector<Collider2D*> hits;
    // At x 0.3 the hero (-0.5 to 0.5) and the crate (0.2 to 1.2) hold the point, while the fox
    // ends at -0.2.
    world.OverlapPoint({0.3f, 0}, hits);
    EXPECT_EQ(hits.size(), 2u) << "hero and crate";
}

TEST(PhysicsWorldEngineTest, StepsAfterFixedUpdateAndAdoptsExistingColliders) {
    Engine engine;
    std::vector<std::string> journal;
    GameObject& a = engine.scene().CreateGameObject("a");
    a.AddComponent<BoxCollider2D>();
    a.AddComponent<Probe>().journal = &journal;
    // Made before the world: adopted when it comes.
    PhysicsWorld world(engine);
    EXPECT_EQ(world.ColliderCount(), 1u);

    // Moved in FixedUpdate, heard in the same fixed step.
    struct Mover : Component {
        const char* TypeName() const override { return "Mover"; }
        void FixedUpdate() override { transform().SetLocalPosition({0.5f, 0, 0}); }
    };
    GameObject& b = engine.scene().CreateGameObject("b");
    // Starts out of reach of a, so only the move made by Mover can cause the enter.
    b.transform().SetLocalPosition({9, 0, 0});
    b.AddComponent<BoxCollider2D>();
    b.AddComponent<Probe>().journal = &journal;
    b.AddComponent<Mover>();
    engine.Frame();  // 1/60 s: no fixed step yet (and Start runs)
    EXPECT_TRUE(journal.empty());
    // Two frames make 1/30 s. Mover runs before the world steps; the other way round the world
    // would still see b at 9 and the enter would come a fixed step late.
    engine.Frame();  // the first fixed step
    EXPECT_EQ(journal, (std::vector<std::string>{"a enter b/Untagged", "b enter a/Untagged"}));
}

TEST(PhysicsWorldEngineTest, WorldGoneFirstLeavesCollidersHarmless) {
    Scene scene;
    GameObject& a = scene.CreateGameObject("a");
    auto& box = a.AddComponent<BoxCollider2D>();
    {
        PhysicsWorld world(scene);
        EXPECT_EQ(world.ColliderCount(), 1u);
    }
    EXPECT_EQ(scene.Service<PhysicsWorld>(), nullptr);
    // No expectation follows: the test is that these calls get by with no world left to tell.
    box.SetEnabled(false);
    box.SetEnabled(true);
    scene.DestroyImmediate(a);
}

}  // namespace
}  // namespace engine
