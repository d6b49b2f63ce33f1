#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Records every hook it receives into a shared journal as "name:Hook".
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>& journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    const char* TypeName() const override { return "Recorder"; }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
    std::vector<std::string>& journal_;
    std::string label_;
};

TEST(SceneTest, LifecycleOnActiveObjectAndDisable) {
    std::vector<std::string> j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& a = scene.CreateGameObject("A");
    auto& r = a.AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    scene.RunStart();
    scene.RunUpdate();
    scene.RunStart();  // Start only once
    r.SetEnabled(false);
    scene.RunUpdate();  // disabled: no Update
    r.SetEnabled(true);
    EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update",
                                           "a:OnDisable", "a:OnEnable"}));
}

TEST(SceneTest, InactiveTemplateWakesAtFirstActivation) {
    std::vector<std::string> j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& parent = scene.CreateGameObject("Parent", nullptr, false);
    GameObject& child = scene.CreateGameObject("Child", &parent);
    child.AddComponent<Recorder>(j, "c");
    EXPECT_TRUE(j.empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(j, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(j.back(), "c:OnEnable");
    EXPECT_EQ(std::count(j.begin(), j.end(), "c:Awake"), 1);
}

TEST(SceneTest, DestroyTakesEffectAtEndOfFrameAndHandlesGoStale) {
    std::vector<std::string> j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& root = scene.CreateGameObject("Root");
    GameObject& child = scene.CreateGameObject("Child", &root);
    child.AddComponent<Recorder>(j, "c");
    ObjectId child_id = child.Id();
    scene.Destroy(child);
    EXPECT_EQ(root.transform().childCount(), 1);  // still a child until the frame ends
    EXPECT_NE(ObjectTable::Resolve(child_id), nullptr);
    scene.ProcessDestroys();
    EXPECT_EQ(root.transform().childCount(), 0);
    EXPECT_EQ(ObjectTable::Resolve(child_id), nullptr);
    EXPECT_EQ(ObjectTable::Describe(child_id), "GameObject 'Child'");
    EXPECT_EQ(j.back(), "c:OnDestroy");
}

TEST(SceneTest, DestroyImmediateRunsHooksChildrenIncluded) {
    std::vector<std::string> j;  // outlives the scene, whose teardown still reports
    Scene scene;
    GameObject& root = scene.CreateGameObject("Root");
    root.AddComponent<Recorder>(j, "r");
    GameObject& child = scene.CreateGameObject("Child", &root);
    child.AddComponent<Recorder>(j, "c");
    j.clear();
    scene.DestroyImmediate(root);
    EXPECT_EQ(
        j, (std::vector<std::string>{"r:OnDisable", "c:OnDisable", "r:OnDestroy", "c:OnDestroy"}));
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_TRUE(scene.roots().empty());
}

// Many destroys in one frame go together: every OnDisable of a tree before its
// OnDestroys, trees in the order asked, hooks that destroy more (or create objects)
// served in the same pass, and the lists left hold no destroyed object.
TEST(SceneTest, DestroysOfOneFrameInOrderWithHooksThatDestroyMore) {
    struct Chain : Component {
        std::vector<std::string>* j;
        GameObject* next = nullptr;
        bool spawn = false;
        const char* TypeName() const override { return "Chain"; }
        void OnDestroy() override {
            j->push_back(gameObject().name() + ":OnDestroy");
            if (next) {
                scene().Destroy(*next);
            }
            if (spawn) {
                scene().CreateGameObject("Spawned", nullptr);
            }
        }
    };
    std::vector<std::string> j;
    Scene scene;
    GameObject& parent = scene.CreateGameObject("Parent");
    std::vector<GameObject*> kids;
    for (const char* name : {"K0", "K1", "K2", "K3", "K4"}) {
        kids.push_back(&scene.CreateGameObject(name, &parent));
        kids.back()->AddComponent<Chain>().j = &j;
    }
    GameObject& grandchild = scene.CreateGameObject("G", kids[3]);
    grandchild.AddComponent<Recorder>(j, "g");
    kids[0]->GetComponent<Chain>()->next = kids[4];  // destroyed by a hook, same pass
    kids[2]->GetComponent<Chain>()->spawn = true;
    GameObject& other = scene.CreateGameObject("Other");
    j.clear();
    scene.Destroy(*kids[3]);
    scene.Destroy(*kids[0]);
    scene.Destroy(*kids[2]);
    scene.Destroy(*kids[0]);  // twice: once is enough
    scene.ProcessDestroys();
    EXPECT_EQ(j, (std::vector<std::string>{"g:OnDisable", "K3:OnDestroy", "g:OnDestroy",
                                           "K0:OnDestroy", "K2:OnDestroy", "K4:OnDestroy"}));
    ASSERT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(parent.children()[0], kids[1]);
    ASSERT_EQ(scene.roots().size(), 3u);
    EXPECT_EQ(scene.roots()[1], &other);
    EXPECT_EQ(scene.roots()[2]->name(), "Spawned");
    EXPECT_EQ(scene.ObjectCount(), 4u);  // Parent, K1, Other, Spawned
    // A parent destroyed after its child, in one batch: both go.
    scene.Destroy(*kids[1]);
    scene.Destroy(parent);
    scene.ProcessDestroys();
    EXPECT_EQ(scene.ObjectCount(), 2u);
    EXPECT_EQ(scene.roots().size(), 2u);
    EXPECT_EQ(scene.FindWithTag("Untagged"), &other);
}

// gcc 12 warns (-Wrestrict, a false alarm) on "O" + std::to_string(i) inlined in a loop.
std::string Numbered(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

// A batch larger than the passes' look-ahead, mixed with component destroys and stale
// ids; one component's destructor makes a new object while its own is being freed, so
// the new one must not land where the old one still is.
TEST(SceneTest, LargeBatchWithADestructorThatCreatesAnObject) {
    struct Heir : Component {
        Scene* home = nullptr;
        const char* TypeName() const override { return "Heir"; }
        ~Heir() override {
            if (home) {
                home->CreateGameObject("Heir").SetTag("heir");
            }
        }
    };
    std::vector<std::string> j;
    Scene scene;
    std::vector<GameObject*> all;
    for (int i = 0; i < 60; ++i) {
        all.push_back(&scene.CreateGameObject(Numbered("O", i)));
        all.back()->AddComponent<Recorder>(j, Numbered("o", i));
    }
    all[30]->AddComponent<Heir>().home = &scene;
    GameObject& keep = *all[7];
    for (int i = 0; i < 60; ++i) {
        if (i == 7) {
            scene.Destroy(*keep.GetComponent<Recorder>());  // only its component goes
        } else {
            scene.Destroy(*all[i]);
        }
    }
    scene.DestroyImmediate(*all[45]);  // queued and gone before the frame ends
    j.clear();
    scene.ProcessDestroys();
    EXPECT_EQ(j.size(), 2u * 59);  // OnDisable and OnDestroy of all but the one gone already
    EXPECT_EQ(j.front(), "o0:OnDisable");
    EXPECT_EQ(j.back(), "o59:OnDestroy");
    EXPECT_EQ(scene.ObjectCount(), 2u);
    ASSERT_EQ(scene.roots().size(), 2u);
    EXPECT_EQ(scene.roots()[0], &keep);
    EXPECT_EQ(keep.GetComponent<Recorder>(), nullptr);
    GameObject* heir = scene.FindWithTag("heir");
    ASSERT_NE(heir, nullptr);
    EXPECT_EQ(heir->name(), "Heir");
    EXPECT_EQ(&heir->transform().gameObject(), heir);
    // Freed slots are used again, each object whole.
    for (int i = 0; i < 60; ++i) {
        scene.CreateGameObject(Numbered("N", i), heir);
    }
    ASSERT_EQ(heir->children().size(), 60u);
    EXPECT_EQ(heir->children()[59]->name(), "N59");
    EXPECT_EQ(heir->children()[59]->parent(), heir);
    EXPECT_EQ(scene.ObjectCount(), 62u);
}

TEST(SceneTest, FindByPathAndActivation) {
    Scene scene;
    GameObject& ui = scene.CreateGameObject("UIRoot");
    GameObject& panel = scene.CreateGameObject("Panel", &ui);
    GameObject& text = scene.CreateGameObject("Text", &panel);
    EXPECT_EQ(scene.Find("UIRoot/Panel/Text"), &text);
    EXPECT_EQ(scene.Find("Panel/Text"), &text);
    EXPECT_EQ(scene.Find("/Panel"), nullptr);  // not a root
    EXPECT_EQ(ui.transform().Find("Panel/Text"), &text.transform());
    EXPECT_EQ(ui.transform().Find("Panel/Missing"), nullptr);
    panel.SetActive(false);
    EXPECT_EQ(scene.Find("UIRoot/Panel/Text"), nullptr);  // inactive objects are not found
    EXPECT_EQ(ui.transform().Find("Panel/Text"), &text.transform());  // but relative paths are
    EXPECT_TRUE(text.activeSelf());
    EXPECT_FALSE(text.activeInHierarchy());
}

TEST(SceneTest, FindWithTagTakesTheFirstActiveInHierarchyOrder) {
    Scene scene;
    GameObject& a = scene.CreateGameObject("A");
    GameObject& hidden = scene.CreateGameObject("Hidden", &a, false);
    GameObject& underHidden = scene.CreateGameObject("UnderHidden", &hidden);
    GameObject& b = scene.CreateGameObject("B", &a);
    GameObject& c = scene.CreateGameObject("C");
    for (GameObject* o : {&hidden, &underHidden, &b, &c}) {
        o->SetTag("Player");
    }
    EXPECT_EQ(scene.FindWithTag("Player"), &b);  // inactive ones and their subtree skipped
    EXPECT_EQ(scene.FindWithTag("Enemy"), nullptr);
    hidden.SetActive(true);
    EXPECT_EQ(scene.FindWithTag("Player"), &hidden);
    scene.DestroyImmediate(a);
    EXPECT_EQ(scene.FindWithTag("Player"), &c);
}

TEST(SceneTest, SetParentKeepsWorldPositionAndRefusesCycles) {
    Scene scene;
    GameObject& a = scene.CreateGameObject("A");
    a.transform().SetLocalPosition({10, 0, 0});
    a.transform().SetLocalScale({2, 2, 1});
    GameObject& b = scene.CreateGameObject("B");
    b.transform().SetLocalPosition({14, 4, 0});
    b.transform().SetParent(&a.transform());
    EXPECT_EQ(b.transform().localPosition(), (Vector3{2, 2, 0}));
    EXPECT_EQ(b.transform().position(), (Vector3{14, 4, 0}));
    CapturedLog log;
    a.transform().SetParent(&b.transform());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot become a child"));
    EXPECT_EQ(a.parent(), nullptr);
}

TEST(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    std::vector<std::string> j;  // outlives the scene, whose teardown still reports
    Scene scene;
    struct Spawner : Component {
        std::vector<std::string>* j;
        const char* TypeName() const override { return "Spawner"; }
        void Update() override {
            if (!done) {
                done = true;
                gameObject().AddComponent<Recorder>(*j, "n");
            }
        }
        bool done = false;
    };
    GameObject& a = scene.CreateGameObject("A");
    a.AddComponent<Spawner>().j = &j;
    scene.RunStart();
    scene.RunUpdate();
    EXPECT_EQ(j, (std::vector<std::string>{"n:Awake", "n:OnEnable"}));
    scene.RunStart();
    scene.RunUpdate();
    EXPECT_EQ(j, (std::vector<std::string>{"n:Awake", "n:OnEnable", "n:Start", "n:Update"}));
}

// An activation sets every flag of the subtree before the first hook: a parent's Awake
// finds its children active, and one destroying itself in Awake stops nothing else.
TEST(SceneTest, AwakeSeesTheWholeActivatedHierarchy) {
    struct Marker : Component {
        const char* TypeName() const override { return "Marker"; }
    };
    struct Seeker : Component {
        bool found = false;
        const char* TypeName() const override { return "Seeker"; }
        void Awake() override { found = gameObject().GetComponentInChildren<Marker>() != nullptr; }
    };
    struct SelfDestroyer : Component {
        const char* TypeName() const override { return "SelfDestroyer"; }
        void Awake() override { scene().DestroyImmediate(*this); }
    };
    std::vector<std::string> j;
    Scene scene;
    GameObject& root = scene.CreateGameObject("Root", nullptr, false);
    auto& seeker = root.AddComponent<Seeker>();
    root.AddComponent<SelfDestroyer>();
    root.AddComponent<Recorder>(j, "r");
    GameObject& child = scene.CreateGameObject("Child", &root);
    child.AddComponent<Marker>();
    root.SetActive(true);
    EXPECT_TRUE(seeker.found);
    EXPECT_EQ(j, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
    EXPECT_EQ(root.GetComponent("SelfDestroyer"), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(SceneStartTest, StartRunsForComponentsWithoutFrameHooksAndWaitsForActivation) {
    struct Quiet : Component {
        int starts = 0;
        const char* TypeName() const override { return "Quiet"; }
        bool WantsUpdate() const override { return false; }
        void Start() override { ++starts; }
    };
    Scene scene;
    GameObject& on = scene.CreateGameObject("On");
    GameObject& off = scene.CreateGameObject("Off", nullptr, false);
    auto& a = on.AddComponent<Quiet>();
    auto& b = off.AddComponent<Quiet>();
    scene.RunStart();
    scene.RunStart();
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(b.starts, 0);  // waits until its object is active
    off.SetActive(true);
    scene.RunStart();
    EXPECT_EQ(b.starts, 1);
}

// The Start pass visits only components enabled since the last one: one enabled by
// another's Start starts in the same pass, even when that Start also removed the last
// entry of the queue; one disabled before its Start waits for its next enable.
TEST(SceneStartTest, ComponentsEnabledDuringTheStartPassStartInIt) {
    struct Quiet : Component {
        int starts = 0;
        const char* TypeName() const override { return "Quiet"; }
        bool WantsUpdate() const override { return false; }
        void Start() override { ++starts; }
    };
    struct Switcher : Component {
        Component* off = nullptr;
        GameObject* on = nullptr;
        const char* TypeName() const override { return "Switcher"; }
        bool WantsUpdate() const override { return false; }
        void Start() override {
            off->SetEnabled(false);
            on->SetActive(true);
        }
    };
    Scene scene;
    GameObject& a = scene.CreateGameObject("A");
    auto& switcher = a.AddComponent<Switcher>();
    auto& last = scene.CreateGameObject("B").AddComponent<Quiet>();
    GameObject& sleeper = scene.CreateGameObject("C", nullptr, false);
    auto& woken = sleeper.AddComponent<Quiet>();
    switcher.off = &last;
    switcher.on = &sleeper;
    scene.RunStart();
    EXPECT_EQ(woken.starts, 1);
    EXPECT_EQ(last.starts, 0);
    scene.RunStart();
    EXPECT_EQ(last.starts, 0);
    last.SetEnabled(true);
    scene.RunStart();
    scene.RunStart();
    EXPECT_EQ(last.starts, 1);
    EXPECT_EQ(woken.starts, 1);
}

}  // namespace
}  // namespace engine
