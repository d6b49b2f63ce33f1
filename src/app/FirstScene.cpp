#include "app/FirstScene.h"

#include "app/DefultObjectManager.h"
#include "app/LoadingComponent.h"
#include "app/Main.h"
#include "engine/audio/AudioListener.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "luahost/registry/ManagerRegistry.h"

namespace luagame {
namespace {

void BuildLoadingScreen(engine::Scene& scene, engine::GameObject& loadingRoot) {
    loadingRoot.AddComponent<LoadingComponent>();
    engine::GameObject& text = scene.CreateGameObject("TextProgress", &loadingRoot);
    text.AddComponent<engine::Text>();
    engine::GameObject& bar = scene.CreateGameObject("ImgProgress", &loadingRoot);
    auto& image = bar.AddComponent<engine::Image>();
    image.filled = true;
    image.SetFillAmount(0);
    engine::GameObject& animation = scene.CreateGameObject("LoadAnimation", &loadingRoot);
    for (int k = 1; k <= 3; ++k) {
        engine::GameObject& frame =
            scene.CreateGameObject(std::to_string(k), &animation, /*active=*/k == 1);
        frame.AddComponent<engine::Image>().SetSpriteName("loading_" + std::to_string(k));
    }
}

}  // namespace

void BuildFirstScene(engine::Scene& scene, AppServices& services, SocialSdk& social) {
    engine::GameObject& holder = scene.CreateGameObject("SceneRoots");
    auto& roots = holder.AddComponent<DefultObjectManager>(services.prefs, services.engine.input());

    engine::GameObject& gameRoot = scene.CreateGameObject("GameRoot", &holder);
    roots.GameRoot = &gameRoot;
    roots.MapContainer = &scene.CreateGameObject("MapContainer", &gameRoot);
    roots.MainGameParent = &scene.CreateGameObject("MainGameParent", &gameRoot);
    roots.GuideGame = &scene.CreateGameObject("GuideGame", &gameRoot).transform();
    engine::GameObject& mainCamera = scene.CreateGameObject("MainCamera", &holder);
    mainCamera.AddComponent<engine::AudioListener>();
    roots.GoMainCamera = &mainCamera;

    engine::GameObject& uiRoot = scene.CreateGameObject("UIRoot", &holder);
    roots.UIRoot = &uiRoot;
    engine::GameObject& guiCamera = scene.CreateGameObject("GuiCamera", &uiRoot);
    guiCamera.AddComponent<engine::AudioListener>();
    roots.GuiCameraGameObject = &guiCamera;
    roots.TipsRoot = &scene.CreateGameObject("TipsRoot", &uiRoot);
    engine::GameObject& loadingRoot = scene.CreateGameObject("LoadingRoot", &uiRoot);
    BuildLoadingScreen(scene, loadingRoot);
    roots.LoadingRoot = &loadingRoot;
    roots.GuideUI = &scene.CreateGameObject("GuideUI", &uiRoot).transform();
    roots.UpdateAudioListn();

    scene.CreateGameObject(luahost::ManagerRegistry::kHostObjectName);
    scene.CreateGameObject("Main").AddComponent<Main>(social, services);
}

}  // namespace luagame
