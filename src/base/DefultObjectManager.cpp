/*
 * Records the start time and publishes the scene's registry object on creation, then picks the
 * camera in use and moves hearing between the UI and world cameras as callers ask.
 */
#include "base/DefultObjectManager.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"

namespace luagame {
namespace {

// A null camera or one without a listener is left alone, so callers may pass unset references.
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
    // Whole Unix seconds, the count GameTools::ConvertDateTimeInt gives (util sits above).
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    prefs_.SetString("StartPageTime", std::to_string(static_cast<int32_t>(seconds)));
    instance = this;
    input_.multiTouchEnabled = false;
}

engine::GameObject* DefultObjectManager::GetUseCamera() const {
    engine::GameObject* gui = GuiCameraGameObject.Get();
    if (gui && gui->activeSelf()) {
        return gui;
    }
    // Still null when no world camera is set, so callers must check.
    return GoMainCamera.Get();
}

void DefultObjectManager::UpdateAudioListn() {
    engine::GameObject* world = GoMainCamera.Get();
    // Read once, so both calls below get opposite values from the same state.
    const bool worldActive = world && world->activeSelf();
    EnableListener(GuiCameraGameObject.Get(), worldActive);
    EnableListener(world, !worldActive);
}

}  // namespace luagame
