#include "app/FirstScene.h"

#include "app/DefultObjectManager.h"
#include "app/LoadingComponent.h"
#include "app/Main.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "luahost/registry/ManagerRegistry.h"
#include "ui/TipsManager.h"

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

engine::GameObject& BuildTipsLayer(engine::Scene& scene, engine::GameObject& uiRoot) {
    engine::GameObject& tips = scene.CreateGameObject("TipsRoot", &uiRoot);
    auto& layer = tips.AddComponent<engine::RectTransform>();
    layer.anchorMin = {0, 0};
    layer.anchorMax = {1, 1};
    layer.sizeDelta = {0, 0};
    auto& canvas = tips.AddComponent<engine::Canvas>();
    canvas.overrideSorting = true;
    canvas.sortingOrder = 100;
    tips.AddComponent<TipsComponent>();
    engine::GameObject& item = scene.CreateGameObject("TipItem", &tips, /*active=*/false);
    item.AddComponent<engine::RectTransform>().sizeDelta = {1080, 110};
    auto& bar = item.AddComponent<engine::Image>();
    bar.SetColor({0, 0, 0, 0.7f});
    bar.raycastTarget = false;
    engine::GameObject& text = scene.CreateGameObject("Text", &item);
    auto& textRect = text.AddComponent<engine::RectTransform>();
    textRect.anchorMin = {0, 0};
    textRect.anchorMax = {1, 1};
    textRect.sizeDelta = {0, 0};
    auto& label = text.AddComponent<engine::Text>();
    label.fontSize = 44;
    label.raycastTarget = false;
    return tips;
}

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
    uiRoot.AddComponent<engine::RectTransform>();
    uiRoot.AddComponent<engine::Canvas>();
    roots.UIRoot = &uiRoot;
    engine::GameObject& guiCamera = scene.CreateGameObject("GuiCamera", &uiRoot);
    guiCamera.AddComponent<engine::AudioListener>();
    roots.GuiCameraGameObject = &guiCamera;
    roots.TipsRoot = &BuildTipsLayer(scene, uiRoot);
    engine::GameObject& loadingRoot = scene.CreateGameObject("LoadingRoot", &uiRoot);
    BuildLoadingScreen(scene, loadingRoot);
    roots.LoadingRoot = &loadingRoot;
    roots.GuideUI = &scene.CreateGameObject("GuideUI", &uiRoot).transform();
    roots.UpdateAudioListn();

    // The sound manager plays the music through the source on its own object.
    scene.CreateGameObject(luahost::ManagerRegistry::kHostObjectName)
        .AddComponent<engine::AudioSource>();
    scene.CreateGameObject("Main").AddComponent<Main>(social, services);
}

}  // namespace luagame
