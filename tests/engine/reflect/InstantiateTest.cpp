/*
 * Copies object trees with Instantiate and checks what the copy refers to, when it wakes and what
 * happens when copying is impossible. References to something inside the copied tree must move to
 * the matching copy, while references to the outside stay as they are. BuildTree supplies a tree
 * with both sorts, and the wake test reads the order of hooks from the fixture's journal.
 * Instantiate returns null on failure, so each successful case asserts the pointer before using
 * it.
 */
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TestTypes.h"

namespace engine::test {
namespace {

using InstantiateTest = ReflectFixture;

// Root (Mover) with children Arm (Mover, disabled) and Hidden (inactive); references
// point inside the tree and out of it to Outside.
struct Tree {
    GameObject* outside;
    GameObject* root;
    GameObject* arm;
    GameObject* hidden;
    Mover* rootMover;
    Mover* armMover;
};

// Objects and components are all created before the fields are filled in, since the two Movers
// refer to each other and to objects further down the tree. The pointers stay owned by the scene
// and are valid no longer than it is.
Tree BuildTree(Scene& scene) {
    Tree t;
    t.outside = &scene.CreateGameObject("Outside");
    t.root = &scene.CreateGameObject("Root");
    t.root->SetTag("Enemy");
    t.root->SetLayer(4);
    t.root->transform().SetLocalPosition({3, 4, 0});
    t.arm = &scene.CreateGameObject("Arm", t.root);
    t.arm->transform().SetLocalRotation(45);
    t.hidden = &scene.CreateGameObject("Hidden", t.root, false);
    t.rootMover = &t.root->AddComponent<Mover>();
    t.armMover = &t.arm->AddComponent<Mover>();
    t.armMover->SetEnabled(false);
    Mover& m = *t.rootMover;
    m.speed = 7;
    m.label = "boss";
    m.facing = Facing::Right;
    m.target = t.arm;                  // internal object
    m.partner = t.armMover;            // internal component
    m.pivot = &t.hidden->transform();  // internal transform
    // One list mixes a descendant, an outsider, the root itself and null, so remapping has to be
    // decided per element and the null must keep its place.
    m.waypoints = {t.hidden, t.outside, t.root, nullptr};
    m.range.anchor = t.outside;  // external, inside a struct
    m.SetLevel(9);
    t.armMover->partner = t.rootMover;
    t.armMover->target = t.outside;
    return t;
}

TEST_F(InstantiateTest, InternalReferencesPointToCopiesAndExternalOnesAreKept) {
    Tree t = BuildTree(scene);
    GameObject* copy = Instantiate(*t.root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, t.root);
    // The search starts at the copy's own transform, as the scene now holds two objects named
    // "Arm" and a search by name from elsewhere could give the original.
    GameObject* arm = &copy->transform().Find("Arm")->gameObject();
    GameObject* hidden = &copy->transform().Find("Hidden")->gameObject();
    auto* m = copy->GetComponent<Mover>();
    auto* armMover = arm->GetComponent<Mover>();
    ASSERT_TRUE(m && armMover);
    EXPECT_EQ(m->target.Get(), arm);
    EXPECT_EQ(m->partner.Get(), armMover);
    EXPECT_EQ(m->pivot.Get(), &hidden->transform());
    EXPECT_EQ(m->waypoints.size(), 4u);
    EXPECT_EQ(m->waypoints[0].Get(), hidden);
    EXPECT_EQ(m->waypoints[1].Get(), t.outside);
    EXPECT_EQ(m->waypoints[2].Get(), copy);
    EXPECT_EQ(m->waypoints[3].Get(), nullptr);
    EXPECT_EQ(m->range.anchor.Get(), t.outside);
    EXPECT_EQ(armMover->partner.Get(), m);
    EXPECT_EQ(armMover->target.Get(), t.outside);
    // Plain data, object data and flags come along.
    EXPECT_EQ(m->speed, 7);
    EXPECT_EQ(m->label, "boss");
    EXPECT_EQ(m->facing, Facing::Right);
    EXPECT_EQ(m->level(), 9);
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 4);
    EXPECT_EQ(copy->transform().localPosition(), (Vector3{3, 4, 0}));
    EXPECT_EQ(arm->transform().localRotation(), 45);
    EXPECT_FALSE(armMover->enabled());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(copy->activeInHierarchy());
    // The original is untouched.
    EXPECT_EQ(t.rootMover->target.Get(), t.arm);
    EXPECT_EQ(t.armMover->partner.Get(), t.rootMover);
}

TEST_F(InstantiateTest, ActiveCopyWakesOnceEveryFieldIsSetAndUnderItsParent) {
    GameObject& holder = scene.CreateGameObject("Holder");
    // The root starts inactive so that its Recorders stay asleep while peer and lookFor are still
    // being set. SetActive then wakes the original, and clearing the journal removes those
    // entries, leaving just what the copy reports.
    GameObject& root = scene.CreateGameObject("Root", nullptr, false);
    GameObject& child = scene.CreateGameObject("Child", &root);
    child.AddComponent<Recorder>();
    root.AddComponent<Recorder>().peer = &child;
    // The original Root has no parent, so this path leads nowhere until a copy hangs under Holder.
    // "found" in the journal therefore proves that the copy had its parent and its child before
    // Awake ran.
    root.AddComponent<Recorder>().lookFor = "Holder/Root/Child";
    root.SetActive(true);
    journal.clear();
    GameObject* copy = Instantiate(root, &holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), &holder);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Root:Awake", "Root:peer Child", "Root:OnEnable",
                                        "Root:Awake", "Root:found Holder/Root/Child",
                                        "Root:OnEnable", "Child:Awake", "Child:OnEnable"}));
    // The journal shows just the name "Child", which both trees share; comparing the pointers
    // shows that the copy's peer is not the original child.
    EXPECT_NE(root.GetComponent<Recorder>()->peer.Get(),
              copy->GetComponent<Recorder>()->peer.Get());
}

TEST_F(InstantiateTest, CopyIntoItsOwnSubtreeCopiesTheTreeAsItWas) {
    GameObject& root = scene.CreateGameObject("Root");
    scene.CreateGameObject("Child", &root);
    GameObject* copy = Instantiate(root, &root);
    ASSERT_NE(copy, nullptr);
    // Root ends up with Child and the copy, which makes 2. The copy has Child alone, so the new
    // copy was not itself copied again, and the scene holds 2 + 2 = 4 objects.
    EXPECT_EQ(root.transform().childCount(), 2);
    EXPECT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(scene.ObjectCount(), 4u);
}

TEST_F(InstantiateTest, UnreflectedComponentCopiesNothing) {
    GameObject& root = scene.CreateGameObject("Root");
    scene.CreateGameObject("Child", &root).AddComponent<Unreflected>();
    CapturedLog log;
    EXPECT_EQ(Instantiate(root), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'Child' has a component Unreflected"));
    // The fault sits in the child, yet no copy of the root may remain either: the count is still
    // the two originals.
    EXPECT_EQ(scene.ObjectCount(), 2u);
}

}  // namespace
}  // namespace engine::test
