#pragma once
// Sound for one running engine: the back end, the audio listeners and the sources that
// play. It provides itself to the scene (scene().Service<AudioSystem>()), and in the
// Render phase brings the volume and pan of playing positioned sources up to date with
// the listener. Destroy it before the engine, after the scene's objects.

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/loop/Engine.h"

namespace engine {

class AudioListener;

class AudioSystem {
public:
    // Plays through `backend`; a NullAudioBackend on the engine's time when null.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() { return *backend_; }
    // Replaces the back end (the desktop front end's, once the device is open); voices
    // of the old one are stopped and playing looped sources start again on the new one.
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    // The listener that hears, or null.
    AudioListener* activeListener() const;

    // A clip played once at a world position (positioned), at `volume`.
    void PlayClipAtPoint(const AudioClipPtr& clip, Vector3 position, float volume = 1);
    // A clip played once, the same everywhere.
    void PlayOneShot2D(const AudioClipPtr& clip, float volume = 1);

    // Volume and pan for a sound at `position` with `spatialBlend` (0: 2D).
    void Mix(Vector3 position, float spatialBlend, const Rolloff& rolloff, float volume,
             float& outVolume, float& outPan) const;

    // Listeners and sources call these.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    void AddPlaying(AudioSource& source);
    void RemovePlaying(AudioSource& source);

    // Brings playing sources up to date with the listener; runs in the Render phase.
    void Update();

private:
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioListener>> listeners_;  // latest enabled last
    std::vector<Ref<AudioSource>> playing_;
    Engine::HookId hook_ = 0;
};

}  // namespace engine
