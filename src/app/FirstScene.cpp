/*
 * Builds the object tree the game starts with, in code instead of from a scene file.
 * BuildFirstScene makes the root objects and stores pointers to them in the DefultObjectManager on
 * "SceneRoots", with helpers filling in the tips layer and the loading screen. The sound object
 * and "Main" stand outside that tree. Main is added last, when the roots are already filled in.
 */
#include "app/FirstScene.h"

#include "app/LoadingComponent.h"
#include "app/Main.h"
#include "base/DefultObjectManager.h"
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

// A rectangle of `size` whose centre sits `y` above the middle of its parent.
engine::RectTransform& Place(engine::GameObject& object, engine::Vector2 size, float y) {
    // The position is the local one, so a negative y places the object below the parent's middle.
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.sizeDelta = size;
    object.transform().SetLocalPosition({0, y, 0});
    return rect;
}

// The loading screen covers the start-up: a dark page, the progress text, a bar that
// fills from the left and three dots that light in turn.
void BuildLoadingScreen(engine::Scene& scene, engine::GameObject& loadingRoot) {
    auto& page = loadingRoot.AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta make the page as large as its parent,
    // whatever the screen size.
    page.anchorMin = {0, 0};
    page.anchorMax = {1, 1};
    page.sizeDelta = {0, 0};
    loadingRoot.AddComponent<engine::Image>().SetColor({0.1f, 0.12f, 0.18f, 1});
    loadingRoot.AddComponent<LoadingComponent>();
    engine::GameObject& text = scene.CreateGameObject("TextProgress", &loadingRoot);
    Place(text, {900, 100}, -160);
    auto& label = text.AddComponent<engine::Text>();
    label.fontSize = 48;
    // Text that takes no pointer events lets a tap reach what lies behind it.
    label.raycastTarget = false;
    engine::GameObject& track = scene.CreateGameObject("ImgTrack", &loadingRoot);
    Place(track, {800, 28}, -260);
    track.AddComponent<engine::Image>().SetColor({0.25f, 0.28f, 0.36f, 1});
    engine::GameObject& bar = scene.CreateGameObject("ImgProgress", &loadingRoot);
    // Same size and place as the track, and created after it, so the fill covers the grey bar as
    // it grows.
    Place(bar, {800, 28}, -260);
    auto& image = bar.AddComponent<engine::Image>();
    image.SetColor({0.35f, 0.75f, 0.45f, 1});
    // Fill mode shows a part of the image instead of resizing it; at 0 the bar starts empty and
    // only the track is seen.
    image.filled = true;
    image.SetFillAmount(0);
    engine::GameObject& animation = scene.CreateGameObject("LoadAnimation", &loadingRoot);
    Place(animation, {240, 60}, 0);
    for (int k = 1; k <= 3; ++k) {
        // The dots are named "1" to "3", and only the first starts active.
        engine::GameObject& frame =
            scene.CreateGameObject(std::to_string(k), &animation, /*active=*/k == 1);
        // Place centres the dot, then the second call replaces that position: k = 1, 2, 3 gives x
        // = -80, 0, 80, a row that fits the 240 wide parent with 48 wide dots.
        Place(frame, {48, 48}, 0).transform().SetLocalPosition({(k - 2) * 80.0f, 0, 0});
        auto& dot = frame.AddComponent<engine::Image>();
        dot.SetColor({0.95f, 0.75f, 0.3f, 1});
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
    // The layer sorts by its own order, 100, instead of its place under UIRoot. The loading screen
    // is a later sibling and would otherwise cover the tips.
    canvas.overrideSorting = true;
    canvas.sortingOrder = 100;
    tips.AddComponent<TipsComponent>();
    // Inactive from the start, so no empty bar shows before there is a tip.
    engine::GameObject& item = scene.CreateGameObject("TipItem", &tips, /*active=*/false);
    item.AddComponent<engine::RectTransform>().sizeDelta = {1080, 110};
    auto& bar = item.AddComponent<engine::Image>();
    bar.SetColor({0, 0, 0, 0.7f});
    // Neither the bar nor its text takes pointer events, so a tip does not block the controls
    // under it.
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
    // The root pointers are filled in step by step below, so until this function ends some of them
    // are not yet set.
    auto& roots = holder.AddComponent<DefultObjectManager>(services.prefs, services.engine.input());

    engine::GameObject& gameRoot = scene.CreateGameObject("GameRoot", &holder);
    roots.GameRoot = &gameRoot;
    roots.MapContainer = &scene.CreateGameObject("MapContainer", &gameRoot);
    roots.MainGameParent = &scene.CreateGameObject("MainGameParent", &gameRoot);
    // GuideGame and GuideUI are kept as transforms, unlike the other roots, which are kept as game
    // objects.
    roots.GuideGame = &scene.CreateGameObject("GuideGame", &gameRoot).transform();
    engine::GameObject& mainCamera = scene.CreateGameObject("MainCamera", &holder);
    mainCamera.AddComponent<engine::AudioListener>();
    roots.GoMainCamera = &mainCamera;

    engine::GameObject& uiRoot = scene.CreateGameObject("UIRoot", &holder);
    // The canvas object needs a rectangle of its own, as the stretched tips and loading pages take
    // their size from it.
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
    // Called after both cameras have their listeners and are stored in roots; an earlier call
    // would find the set incomplete.
    roots.UpdateAudioListn();

    // The sound manager plays the music through the source on its own object.
    scene.CreateGameObject(luahost::ManagerRegistry::kHostObjectName)
        .AddComponent<engine::AudioSource>();
    scene.CreateGameObject("Main").AddComponent<Main>(social, services);
}

}  // namespace luagame
