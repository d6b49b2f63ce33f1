#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

struct Walker : Component {
    Journal* j = nullptr;
    const char* TypeName() const override { return "Walker"; }
    void Update() override { j->push_back(gameObject().name() + ":Update"); }
    void LateUpdate() override { j->push_back(gameObject().name() + ":LateUpdate"); }
};
// Inherits Walker's LateUpdate and replaces its Update.
struct Runner : Walker {
    const char* TypeName() const override { return "Runner"; }
    void Update() override { j->push_back(gameObject().name() + ":Run"); }
};
struct Ticker : Component {
    Journal* j = nullptr;
    const char* TypeName() const override { return "Ticker"; }
    void FixedUpdate() override { j->push_back(gameObject().name() + ":FixedUpdate"); }
    void Update() override { j->push_back(gameObject().name() + ":Update"); }
};

// Each pass calls the hooks in the order the components were enabled, whatever their
// types, and each component's own override (inherited or not), also for a component
// handed over without its type.
TEST(FramePassesTest, PassesKeepEnableOrderAcrossTypesAndCallEachOwnOverride) {
    Journal j;
    Engine engine;
    Scene& scene = engine.scene();
    // Handed over as a plain component, bound as its static type first, as a factory
    // that knows only that type does.
    auto add = [&](const char* name, auto made) {
        made->template BindFramePasses<typename decltype(made)::element_type>();
        made->j = &j;
        scene.CreateGameObject(name).AddComponent(std::move(made));
    };
    add("a", std::make_unique<Walker>());
    scene.CreateGameObject("t1").AddComponent<Ticker>().j = &j;
    scene.CreateGameObject("r").AddComponent<Runner>().j = &j;
    scene.CreateGameObject("w").AddComponent<Walker>().j = &j;
    scene.CreateGameObject("t2").AddComponent<Ticker>().j = &j;
    add("v", std::unique_ptr<Walker>(std::make_unique<Runner>()));  // a Runner, typed as Walker
    scene.CreateGameObject("w2").AddComponent<Walker>().j = &j;

    engine.Frame();  // 1/60 s: no fixed step yet
    EXPECT_EQ(j, (Journal{"a:Update", "t1:Update", "r:Run", "w:Update", "t2:Update", "v:Run",
                          "w2:Update", "a:LateUpdate", "r:LateUpdate", "w:LateUpdate",
                          "v:LateUpdate", "w2:LateUpdate"}));
    j.clear();
    engine.Frame();  // one fixed step is due
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ((Journal{j[0], j[1]}), (Journal{"t1:FixedUpdate", "t2:FixedUpdate"}));
    EXPECT_EQ(j[2], "a:Update");
}

// One component's Update changes others of the same type, which sit in the same stretch
// of the pass's list. Frame one runs the change; frame two shows what is left.
struct Actor : Component {
    Journal* j = nullptr;
    std::function<void(Actor&)> once;
    const char* TypeName() const override { return "Actor"; }
    void Update() override {
        j->push_back(gameObject().name());
        if (auto run = std::move(once)) {
            once = nullptr;
            run(*this);
        }
    }
};

struct ChangeCase {
    const char* what;
    std::function<void(Actor& self, std::vector<Actor*>& all)> change;
    Journal frame1;
    Journal frame2;
};

TEST(FramePassesTest, ChangesMadeByAnUpdateToItsPeersTakeEffectInTheSamePass) {
    const ChangeCase cases[] = {
        {"destroys a later one at once",
         [](Actor& self, auto& all) { self.scene().DestroyImmediate(all[2]->gameObject()); },
         {"w", "x", "z"},
         {"w", "x", "z"}},
        {"destroys a later one at the end of the frame",
         [](Actor& self, auto& all) { self.scene().Destroy(all[2]->gameObject()); },
         {"w", "x", "y", "z"},
         {"w", "x", "z"}},
        {"destroys an earlier one at once",
         [](Actor& self, auto& all) { self.scene().DestroyImmediate(all[0]->gameObject()); },
         {"w", "x", "y", "z"},
         {"x", "y", "z"}},
        {"destroys itself at once",
         [](Actor& self, auto&) { self.scene().DestroyImmediate(self); },
         {"w", "x", "y", "z"},
         {"w", "y", "z"}},
        {"destroys the last one at once",
         [](Actor& self, auto& all) { self.scene().DestroyImmediate(*all[3]); },
         {"w", "x", "y"},
         {"w", "x", "y"}},
        {"deactivates a later one's object",
         [](Actor&, auto& all) { all[2]->gameObject().SetActive(false); },
         {"w", "x", "z"},
         {"w", "x", "z"}},
        {"disables a later one",
         [](Actor&, auto& all) { all[2]->SetEnabled(false); },
         {"w", "x", "z"},
         {"w", "x", "z"}},
        {"disables and enables a later one again: it moves to the end",
         [](Actor&, auto& all) {
             all[2]->SetEnabled(false);
             all[2]->SetEnabled(true);
         },
         {"w", "x", "z", "y"},
         {"w", "x", "z", "y"}},
        {"adds one of its own type: it starts next frame",
         [](Actor& self, auto& all) {
             Actor& added = self.gameObject().AddComponent<Actor>();
             added.j = all[0]->j;
         },
         {"w", "x", "y", "z"},
         {"w", "x", "y", "z", "x"}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Journal j;
        Scene scene;
        std::vector<Actor*> all;
        for (const char* name : {"w", "x", "y", "z"}) {
            Actor& a = scene.CreateGameObject(name).AddComponent<Actor>();
            a.j = &j;
            all.push_back(&a);
        }
        all[1]->once = [&, change = c.change](Actor& self) { change(self, all); };
        auto frame = [&] {
            j.clear();
            scene.RunStart();
            scene.RunUpdate();
            scene.ProcessDestroys();
            return j;
        };
        EXPECT_EQ(frame(), c.frame1);
        EXPECT_EQ(frame(), c.frame2);
    }
}

}  // namespace
}  // namespace engine
