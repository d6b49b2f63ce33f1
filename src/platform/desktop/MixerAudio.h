#pragma once
// Sound through SDL2_mixer: one looping music channel and a pool of effect channels.
// Clips are converted to the device's format once, on their first play, and the
// converted copy is freed when the clip itself is unloaded. Without an audio device the
// game plays on in silence (logged once).

#include <SDL_mixer.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace desktop {

class MixerAudio {
public:
    static constexpr int kEffectChannels = 15;

    MixerAudio();
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // False when no device could be opened: every call below then does nothing.
    bool ok() const { return open_; }

    // Replaces the music; `loop` repeats it for ever.
    void PlayMusic(const engine::AudioClipPtr& clip, bool loop, float volume);
    void StopMusic();
    void SetMusicVolume(float volume);
    bool musicPlaying() const;
    // One effect on a free channel (the oldest is cut when all are busy); `pan` from -1
    // (left) to 1 (right).
    void PlayEffect(const engine::AudioClipPtr& clip, float volume, float pan);
    void StopEffects();
    // Pauses and resumes everything (the application lost or regained focus).
    void Pause(bool paused);

    // Frees the converted copies of clips that were unloaded; call now and then.
    void Sweep();
    size_t cachedClips() const { return chunks_.size(); }

private:
    struct Chunk {
        std::weak_ptr<const engine::AudioClip> clip;
        std::vector<Uint8> audio;  // in the device's format
        Mix_Chunk chunk{};
    };
    Mix_Chunk* ChunkFor(const engine::AudioClipPtr& clip);

    bool open_ = false;
    int frequency_ = 0;
    Uint16 format_ = 0;
    int channels_ = 0;
    std::unordered_map<const engine::AudioClip*, std::unique_ptr<Chunk>> chunks_;
    // The clips the channels play: a clip is not freed while a channel still reads it.
    std::vector<engine::AudioClipPtr> playing_;
};

}  // namespace desktop
