/*
 * Loads scenes and templates from JSON, saves a scene back, and checks the errors for faulty
 * input. The full scene goes through load, save and a second load, and must give equal JSON both
 * times. Faulty files must fail with a message that starts with the file name, leave the scene as
 * it was and run no hook. The remaining tests follow the journal to see when loaded objects wake,
 * and read from disk through LoadSceneFile. A load result is checked with ok() before its value is
 * used, since value() holds the root objects just for a successful load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/SceneJson.h"
#include "engine/reflect/TestTypes.h"

namespace engine::test {
namespace {

using nlohmann::json;
using SceneJsonTest = ReflectFixture;

// Written as SaveScene writes: every field, defaults of the object keys left out.
const char* kFullScene = R"({"objects": [
  {"name": "GameManager", "tag": "Manager", "layer": 3,
   "position": [1, 2, 0], "rotation": 90, "scale": [2, 2, 1],
   "components": [{"type": "Mover", "fields": {
     "flag": true, "count": -4, "speed": 0.1, "precise": 0.3, "label": "héros",
     "direction": [0, 1], "offset": [1.5, -2, 0], "tint": [1, 0.5, 0.25, 1],
     "facing": "Right", "target": "GameManager/LoadingRoot",
     "partner": {"path": "Hud/Panel", "type": "Mover"},
     "pivot": {"path": "Hud", "type": "Transform"},
     "waypoints": ["Hud", null, "GameManager"], "weights": [1, 2.5],
     "range": {"min": -1, "max": 2, "anchor": "Hud/Panel"}, "level": 5}}],
   "children": [{"name": "LoadingRoot", "active": false}]},
  {"name": "Hud", "children": [
    {"name": "Panel", "components": [
      {"type": "Mover", "enabled": false, "fields": {
        "flag": false, "count": 0, "speed": 1, "precise": 0, "label": "",
        "direction": [0, 0], "offset": [0, 0, 0], "tint": [1, 1, 1, 1], "facing": "Left",
        "target": null, "partner": null, "pivot": null, "waypoints": [], "weights": [],
        "range": {"min": 0, "max": 1, "anchor": null}, "level": 1}}]}]}
]})";

TEST_F(SceneJsonTest, LoadSetsEveryFieldAndSavesBackTheSameFile) {
    auto loaded = LoadScene(scene, kFullScene, "full.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded.value().size(), 2u);
    GameObject& manager = *loaded.value()[0];
    // Panel comes later in the text than the GameManager fields that name it, so the checks below
    // also cover references to objects the parser has not reached when it meets the path.
    GameObject& panel = *manager.scene().Find("Hud/Panel");
    auto* m = manager.GetComponent<Mover>();
    auto* p = panel.GetComponent<Mover>();
    ASSERT_TRUE(m && p);
    EXPECT_EQ(manager.tag(), "Manager");
    EXPECT_EQ(manager.transform().localRotation(), 90);
    EXPECT_EQ(m->label, "héros");
    EXPECT_EQ(m->target.Get(), &manager.children()[0]->transform().gameObject());
    EXPECT_FALSE(m->target->activeSelf());
    EXPECT_EQ(m->partner.Get(), p);
    EXPECT_EQ(m->pivot.Get(), &loaded.value()[1]->transform());
    EXPECT_EQ(m->waypoints[0].Get(), loaded.value()[1]);
    EXPECT_EQ(m->waypoints[1].Get(), nullptr);
    EXPECT_EQ(m->range.anchor.Get(), &panel);
    EXPECT_EQ(m->level(), 5);
    EXPECT_FALSE(p->enabled());

    json saved = SaveScene(loaded.value());
    // The comparison is on parsed values, so spacing and key order do not matter, and 1 equals
    // 1.0. The digits do matter: speed is a float, and 0.1f widened to double is about
    // 0.100000001, which would differ from the 0.1 in the file. Saving has to write the short
    // form.
    EXPECT_EQ(saved, json::parse(kFullScene)) << saved.dump(1);
    // And again from what was saved, into a scene of its own.
    Scene second;
    // A separate scene keeps paths such as "Hud/Panel" unambiguous, because the first load still
    // has objects of the same names.
    auto reloaded = LoadScene(second, saved.dump(), "saved.json");
    ASSERT_TRUE(reloaded.ok()) << reloaded.error();
    EXPECT_EQ(SaveScene(reloaded.value()), saved);
}

// Each file holds a valid Recorder next to the fault, to show that no hook ran.
TEST_F(SceneJsonTest, BadFilesNameFileAndPathAndLoadNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Expected texts are beginnings of messages, so some stop before the end. Several cases name
    // 'Other', which is not in their text but is added by the loop below: it exists, has a
    // Recorder and has no Mover. In the waypoints case it makes element 1 resolve, so that the
    // error falls on element 2, counted from one.
    const Case cases[] = {
        {R"({"objects": [{"name": "UIRoot", "children": [{"name": "Panel",)",
         "ui.json: malformed JSON"},
        {R"({"objects": [{"name": "UIRoot", "children": [{"name": "Panel", "components": [
            {"type": "Mover", "fields": {"sped": 1}}]}]}]})",
         "ui.json: UIRoot/Panel: unknown field 'sped' on Mover"},
        {R"({"objects": [{"name": "UIRoot", "components": [{"type": "Mvr"}]}]})",
         "ui.json: UIRoot: unknown component type 'Mvr'"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"speed": "fast"}}]}]})",
         "ui.json: UIRoot: field 'speed' on Mover: expected float, got string 'fast'"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"count": 1.5}}]}]})",
         "ui.json: UIRoot: field 'count' on Mover: expected int, got number 1.5"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"target": "UIRoot/Nope"}}]}]})",
         "ui.json: UIRoot: field 'target' on Mover: no object at path 'UIRoot/Nope' in this file"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"partner": {"path": "Other", "type": "Mover"}}}]}]})",
         "ui.json: UIRoot: field 'partner' on Mover: no component Mover on 'Other'"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"partner": {"path": "Other", "type": "Recorder"}}}]}]})",
         "ui.json: UIRoot: field 'partner' on Mover: expected Ref<Mover>, got Recorder on 'Other'"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"waypoints": ["Other", "Gone"]}}]}]})",
         "ui.json: UIRoot: field 'waypoints' on Mover: element 2: no object at path 'Gone'"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"facing": "Up"}}]}]})",
         "ui.json: UIRoot: field 'facing' on Mover: 'Up' is not a value of enum Facing"},
        {R"({"objects": [{"name": "UIRoot", "components": [
            {"type": "Mover", "fields": {"range": {"min": 0, "mid": 1}}}]}]})",
         "ui.json: UIRoot: field 'range' on Mover: unknown field 'mid' on Range"},
        {R"({"objects": [{"name": "UIRoot", "children": [{"name": "A", "chidren": []}]}]})",
         "ui.json: UIRoot/A: unknown key 'chidren'"},
        {R"({"objects": [{"name": "UIRoot", "position": [1, "2"]}]})",
         "ui.json: UIRoot: position: expected Vector3, got array"},
        {R"({"objects": [{"name": "UIRoot", "components": [{"type": "Transform"}]}]})",
         "ui.json: UIRoot: Transform is written as"},
        {R"({"object": []})", R"(ui.json: a scene is {"objects": [...]})"},
    };
    // One object is there beforehand, so the checks can tell "nothing was added" from "the scene
    // was emptied".
    scene.CreateGameObject("Existing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // With false as the last argument, parse returns a discarded value for malformed text
        // instead of throwing, so the cut-off first case can stay in the same table.
        json doc = json::parse(c.json, nullptr, false);
        // A case without an "objects" key must reach the loader unchanged, since indexing with
        // doc["objects"] would create the key and hide the fault under test.
        if (!doc.is_discarded() && doc.contains("objects")) {
            doc["objects"].push_back({{"name", "Other"}, {"components", {{{"type", "Recorder"}}}}});
        }
        CapturedLog log;
        // Malformed text cannot be dumped again and is passed on as it was written.
        auto loaded = LoadScene(scene, doc.is_discarded() ? c.json : doc.dump(), "ui.json");
        EXPECT_FALSE(loaded.ok());
        // rfind with position 0 can match just at the start, so 0 means the message begins with
        // the expected text.
        EXPECT_EQ(loaded.error().rfind(c.error, 0), 0u) << loaded.error();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        EXPECT_EQ(scene.ObjectCount(), 1u);
        EXPECT_EQ(scene.roots().size(), 1u);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty journal.
        EXPECT_TRUE(journal.empty()) << journal.front();
    }
    auto missing = LoadSceneFile(scene, "no/such/scene.json");
    EXPECT_NE(missing.error().find("no/such/scene.json: cannot be read"), std::string::npos);
}

// Every object exists with its fields set before the first Awake, and every Awake runs
// before the first Start.
TEST_F(SceneJsonTest, SceneWakesEveryActiveObjectBeforeAnyStart) {
    // Frames are needed for Start, so this test loads into the engine's scene and leaves the
    // fixture's scene empty. The Recorders still write to the fixture's journal through their
    // static pointer.
    Engine engine;
    auto loaded = LoadScene(engine.scene(), R"({"objects": [
      {"name": "First", "components": [
        {"type": "Recorder", "fields": {"peer": "Second/Child", "lookFor": "Second/Child"}}]},
      {"name": "Second", "components": [{"type": "Recorder"}], "children": [
        {"name": "Child", "components": [{"type": "Recorder"}]}]},
      {"name": "Sleeping", "active": false, "components": [{"type": "Recorder"}]}
    ]})",
                            "wake.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // First is the earliest to wake, yet it already finds Second/Child and has its peer, so all
    // objects were in place by then. Sleeping is missing from the list because it is inactive.
    const std::vector<std::string> woken = {
        "First:Awake",  "First:found Second/Child", "First:peer Child", "First:OnEnable",
        "Second:Awake", "Second:OnEnable",          "Child:Awake",      "Child:OnEnable"};
    EXPECT_EQ(journal, woken);
    engine.Frame();
    // The three new entries are the Starts of First, Second and Child. The loop checks that each
    // is a Start but leaves their order open.
    ASSERT_EQ(journal.size(), woken.size() + 3);
    for (size_t i = woken.size(); i < journal.size(); ++i) {
        EXPECT_NE(journal[i].find(":Start"), std::string::npos) << journal[i];
    }
}

TEST_F(SceneJsonTest, TemplateLoadsInactiveAndItsCopiesWakeWhenActivated) {
    auto loaded = LoadTemplate(scene, R"({"name": "Enemy", "components": [{"type": "Recorder"}],
      "children": [{"name": "Weapon", "components": [{"type": "Recorder"}]}]})",
                               "enemy.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    GameObject& enemy = *loaded.value();
    EXPECT_FALSE(enemy.activeSelf());
    GameObject* copy = Instantiate(enemy);
    ASSERT_NE(copy, nullptr);
    // The copy takes over the template's inactive state, which leaves the caller time to set it up
    // before SetActive runs Awake.
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(journal.empty());
    copy->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Enemy:Awake", "Enemy:OnEnable", "Weapon:Awake",
                                                 "Weapon:OnEnable"}));
    EXPECT_FALSE(enemy.activeInHierarchy());  // the template itself never woke
}

TEST_F(SceneJsonTest, LoadsFromAFile) {
    auto path = std::filesystem::path(LUAGAME_BINARY_DIR) / "reflect-scene-test.json";
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before LoadSceneFile opens it.
    std::ofstream(path) << kFullScene;
    auto loaded = LoadSceneFile(scene, path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().size(), 2u);
    // Opening for output truncates, so nothing of the longer first scene remains after the new
    // text.
    std::ofstream(path) << R"({"objects": [{"name": "X", "layer": "top"}]})";
    auto bad = LoadSceneFile(scene, path);
    // LoadSceneFile puts the path where LoadScene puts the name it is given, so file errors have
    // the same form.
    EXPECT_EQ(bad.error(), path.string() + ": X: layer: expected int, got string 'top'");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine::test
