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

}  // namespace
}  // namespace engine
