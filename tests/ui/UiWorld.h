#pragma once
// A small running game for the UI tests: the engine with its tweens, the scene roots
// (UI root, UI camera, tips root), the registry with the resource and panel managers, and
// a scratch folder for stored preferences and bundles. Frames are run by the test.

#include <filesystem>
#include <string>

#include "app/DefultObjectManager.h"
#include "engine/core/Random.h"
#include "engine/io/ContentReader.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "luahost/registry/ManagerRegistry.h"
#include "resources/ResourceManager.h"
#include "support/TempDir.h"
#include "ui/PanelManager.h"
#include "util/PlatformFolders.h"

namespace luagame::testing {

class UiWorld {
public:
    UiWorld() {
        folders.kind = PlatformKind::LinuxDesktop;
        folders.packagedContentFolder = dir.Path().string();
        folders.dataFolderOverride = dir.Path().string();
        engine.AddHook(engine::FramePhase::Events, [this] { reader.Poll(); });
        engine::Scene& scene = engine.scene();
        engine::GameObject& holder = scene.CreateGameObject("SceneRoots");
        roots = &holder.AddComponent<DefultObjectManager>(prefs, engine.input());
        uiRoot = &scene.CreateGameObject("UIRoot", &holder);
        roots->UIRoot = uiRoot;
        guiCamera = &scene.CreateGameObject("GuiCamera", uiRoot);
        roots->GuiCameraGameObject = guiCamera;
        tipsRoot = &scene.CreateGameObject("TipsRoot", uiRoot);
        roots->TipsRoot = tipsRoot;
        roots->GoMainCamera = &scene.CreateGameObject("MainCamera", &holder);
        registry = &luahost::ManagerRegistry::Of(scene);
        resources = &registry->AddManager<ResourceManager>("ResourceManager", reader, folders);
        panels = &registry->AddManager<PanelManager>("PanelManager", tweens, random);
    }
    ~UiWorld() {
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
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    testsupport::TempDir dir;
    engine::Prefs prefs{(dir.Path() / "prefs.sqlite").string()};
    engine::Engine engine;
    engine::TweenManager tweens{engine};
    engine::Random random{11};
    engine::ContentReader reader;
    PlatformFolders folders;
    DefultObjectManager* roots = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::GameObject* guiCamera = nullptr;
    engine::GameObject* tipsRoot = nullptr;
    luahost::ManagerRegistry* registry = nullptr;
    ResourceManager* resources = nullptr;
    PanelManager* panels = nullptr;
};

}  // namespace luagame::testing
