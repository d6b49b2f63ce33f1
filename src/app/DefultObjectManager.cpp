/*
 * Publishes itself through `instance` in Awake, which has to run before others can reach the
 * scene's roots through it, and works out the camera to use and the listener states from the
 * camera references it holds.
 */
#include "app/DefultObjectManager.h"

#include <chrono>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"
#include "util/GameTools.h"

namespace luagame {
namespace {

void EnableListener(engine::GameObject* camera, bool enabled) {
    if (!camera) {
        return;
    }
    if (auto* listener = camera->GetComponent<engine::AudioListener>()) {
        listener->SetEnabled(enabled);
    }
}

}  // namespace

void DefultObjectManager::Awake() {
    const auto now = std::chrono::system_clock::now();
    prefs_.SetString("StartPageTime", std::to_string(GameTools::ConvertDateTimeInt(now)));
    instance = this;
    input_.multiTouchEnabled = false;
}

engine::GameObject* DefultObjectManager::GetUseCamera() const {
    engine::GameObject* gui = GuiCameraGameObject.Get();
    // The GUI camera wins while it is active; the fallback may be null, so callers have to check.
    if (gui && gui->activeSelf()) {
        return gui;
    }
    return GoMainCamera.Get();
}

void DefultObjectManager::UpdateAudioListn() {
    engine::GameObject* world = GoMainCamera.Get();
    // A missing world camera counts as inactive. The two listeners get opposite states, so at most
    // one is on.
    const bool worldActive = world && world->activeSelf();
    EnableListener(GuiCameraGameObject.Get(), worldActive);
    EnableListener(world, !worldActive);
}

}  // namespace luagame
