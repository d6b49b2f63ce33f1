/*
 * Keeps the scene's AudioSystem informed of which listeners are enabled; in a scene without that
 * service both calls do nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace engine {

void AudioListener::OnEnable() {
    if (auto* audio = scene().Service<AudioSystem>()) {
        audio->AddListener(*this);
    }
}

void AudioListener::OnDisable() {
    if (auto* audio = scene().Service<AudioSystem>()) {
        audio->RemoveListener(*this);
    }
}

}  // namespace engine
