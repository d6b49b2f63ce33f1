#pragma once
// The demo's combat scene, loaded from content-src into an engine of its own with the
// physics world, the animation system (skeletons read from content-src), the UI, tweens
// and the combat services: what the game runs, minus the application around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "combat/CombatManager.h"
#include "combat/CombatPanelManager.h"
#include "combat/CombatServices.h"
#include "combat/CombatTypes.h"
#include "combat/EffectManager.h"
#include "combat/SkillManager.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/monsters/Monsters.h"
#include "combat/player/Player.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/SceneJson.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "support/ContentScripts.h"
#include "support/TempDir.h"

namespace combat::testing {

// A file that cannot be opened gives an empty string, not an error; the skeleton source below
// relies on that to report a missing skeleton.
inline std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::filesystem::path(LUAGAME_SOURCE_DIR) / "content-src" / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CombatWorld {
    // Members are destroyed in reverse order, so this order matters: the systems go before the
    // engine they were built on, and the folder goes last, after the preferences stored in it.
    testsupport::TempDir temp;
    engine::Engine engine;
    engine::TweenManager tweens{engine};
    std::unique_ptr<engine::UiSystem> ui;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::AnimationSystem> animation;
    std::unique_ptr<engine::Prefs> prefs;
    // A fixed seed makes the draws the same in each run of a test.
    engine::Random random{7};
    std::unique_ptr<CombatServices> services;
    std::vector<std::string> sounds;
    // Stays null when the template fails to load.
    engine::GameObject* root = nullptr;

    // Builds the world; `edit` may change the template's JSON text first.
    explicit CombatWorld(const std::function<void(std::string&)>& edit = {}) {
        engine::RegisterUiTypes();
        RegisterCombatTypes();
        ui = std::make_unique<engine::UiSystem>(engine);
        physics = std::make_unique<engine::PhysicsWorld>(engine);
        animation = std::make_unique<engine::AnimationSystem>(engine);
        animation->SetSource([](const std::string& name) {
            std::string json = ReadSource("bundles/skeletons/" + name + ".json");
            return json.empty() ? engine::Outcome<std::string>::Fail("no skeleton " + name)
                                : engine::Outcome<std::string>::Ok(json);
        });
        prefs = std::make_unique<engine::Prefs>((temp.Path() / "prefs.sqlite").string());
        CombatServices::Parts parts;
        parts.prefs = prefs.get();
        parts.tweens = &tweens;
        parts.random = &random;
        parts.input = &engine.input();
        parts.playSound = [this](const std::string& name) { sounds.push_back(name); };
        services = std::make_unique<CombatServices>(engine.scene(), std::move(parts));
        CombatManager::IsGameSuspend = false;
        CombatManager::IsGuideIng = false;
        CombatManager::IsUseVibrate = false;
        MonsterManager::curMonstersTotNum = 0;
        std::string json = ReadSource("bundles/combat/CombatScene.json");
        if (edit) {
            edit(json);
        }
        auto loaded = engine::LoadTemplate(engine.scene(), json, "CombatScene.json");
        if (!loaded) {
            ADD_FAILURE() << loaded.error();
            return;
        }
        root = loaded.value();
        root->SetActive(true);
        // The skills' numbers, which the game reads from the scripts' skill table.
        if (auto* skills = dynamic_cast<SkillManager*>(services->skills())) {
            testsupport::ContentState L =
                testsupport::RunContentScripts(R"(require "Logic/Skills")");
            skills->SetNumbers(ReadSkillNumbers(L.get()));
        }
    }
    ~CombatWorld() {
        engine::Scene& scene = engine.scene();
        while (!scene.roots().empty()) {
            scene.DestroyImmediate(*scene.roots().back());
        }
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame();
        }
    }
    // Rounds to the nearest frame: 0.55 s is 33 frames. Adding 0.5 keeps a product that falls just
    // short of a whole number from losing a frame.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // Runs frames until `done` holds or `limit` seconds passed; false on the limit.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        // The condition is tested before each frame and once more after the last, so a limit of 20
        // s allows 1200 frames and still sees the effect of the final one.
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) {
                return true;
            }
            engine.Frame();
        }
        return done();
    }

    // The fight's parts, as they find each other: through the services.
    MonsterManager& monsters() { return *services->monsters(); }
    CombatManager& combat() { return dynamic_cast<CombatManager&>(*services->fight()); }
    CombatPanelManager& hud() { return dynamic_cast<CombatPanelManager&>(*services->hud()); }
    Player& hero() { return *combat().player.Get(); }
    std::vector<RoleBase*> Living() {
        std::vector<RoleBase*> list;
        for (const auto& ref : monsters().MonsterList) {
            if (RoleBase* m = ref.Get()) {
                list.push_back(m);
            }
        }
        return list;
    }
    // A copy of the monster template `original` standing at local x `x` in the line, as a
    // spawn leaves it (active, listed).
    RoleBase* Place(RoleBase* original, float x) {
        engine::GameObject* copy =
            engine::Instantiate(original->gameObject(), &monsters().gameObject());
        copy->transform().SetLocalPosition({x, 0, 0});
        RoleBase* role = copy->GetComponent<RoleBase>();
        role->SetFlip(x < hero().LocalX() ? -1.0f : 1.0f);
        monsters().MonsterList.emplace_back(role);
        copy->SetActive(true);
        return role;
    }
    RoleBase* Fox(float x) { return Place(monsters().monster1.Get(), x); }
    // The animation playing on a role's body (track 1), or "" when none.
    static std::string Anim(const RoleBase& role) {
        engine::SkeletonAnimation* body = role.skeletonAnimation.Get();
        const engine::TrackEntry* entry =
            body && body->state() ? body->state()->GetCurrent(1) : nullptr;
        return entry ? entry->animationName() : "";
    }
    // The floating texts now shown (the active copies under the effect manager).
    std::vector<const engine::TextMesh*> FloatingTexts() {
        std::vector<const engine::TextMesh*> texts;
        for (engine::GameObject* child : combat().effectManager->gameObject().children()) {
            if (child->activeSelf() && !child->IsDestroying()) {
                if (auto* text = child->GetComponent<engine::TextMesh>()) {
                    texts.push_back(text);
                }
            }
        }
        return texts;
    }
    std::vector<std::string> FloatingTextStrings() {
        std::vector<std::string> out;
        for (const engine::TextMesh* t : FloatingTexts()) {
            out.push_back(t->text);
        }
        return out;
    }
    // A tap on the left (1) or right (2) half of the screen, through the event system.
    void Tap(int direction) {
        const engine::Vector2 screen = ui->screenSize();
        const engine::Vector2 at{direction == 1 ? screen.x * 0.25f : screen.x * 0.75f,
                                 screen.y * 0.5f};
        engine.input().QueuePointer({0, engine::PointerEvent::Phase::Down, at});
        engine.Frame();
        engine.input().QueuePointer({0, engine::PointerEvent::Phase::Up, at});
        engine.Frame();
    }
};

}  // namespace combat::testing
