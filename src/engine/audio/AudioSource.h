#pragma once
// A sound source on an object: one clip played (looping, as music is, or once) with
// pause, resume and volume, and any number of one-shot clips on top. With spatialBlend 0
// it is heard the same anywhere (2D); with 1 it is positioned at its object and heard by
// its distance from the listener. Disabling or destroying the source stops its clip.

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class AudioSystem;

// How a positioned sound fades with distance from the listener: full volume within
// minDistance, then minDistance / distance, and silent beyond maxDistance. The pan is
// the sideways distance over maxDistance, so only sounds far off to a side lean.
struct Rolloff {
    float minDistance = 1;
    float maxDistance = 500;
};

class AudioSource : public Component {
public:
    const char* TypeName() const override { return "AudioSource"; }
    bool WantsUpdate() const override { return false; }

    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;  // plays the clip when enabled the first time
    bool mute = false;
    float spatialBlend = 0;  // 0: 2D, 1: positioned
    Rolloff rolloff;

    float volume() const { return volume_; }
    // 0..1; applies at once to what is playing.
    void SetVolume(float volume);

    // Starts the clip from its beginning (stopping it first when it plays).
    void Play();
    void Stop();
    // Only while playing; UnPause goes on from where it paused.
    void Pause();
    void UnPause();
    // Playing and not paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }

    // Plays `clip` once on top of whatever the source plays, at volume * volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system() const;

    float volume_ = 1;
    VoiceId voice_ = kNoVoice;
    bool paused_ = false;
    bool played_on_awake_ = false;
    float sent_volume_ = -1, sent_pan_ = 0;  // what the back end has for voice_
};

}  // namespace engine
