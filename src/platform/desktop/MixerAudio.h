#pragma once
// The engine's audio back end over SDL2_mixer: each voice plays on a mixer channel, the
// music being simply the voice that loops. Clips are converted to the device's format
// once, on their first play, and the converted copy is freed once the clip itself is
// unloaded and no channel plays it. Without an audio device ok() is false: the caller
// keeps the null back end, and the game plays on in silence.

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace desktop {

class MixerAudio : public engine::AudioBackend {
public:
    static constexpr int kChannels = 32;

    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // False when no device could be opened (the reason is in error()).
    bool ok() const { return open_; }
    const std::string& error() const { return error_; }

    // A free channel, else the one-shot voice that started longest ago gives way; a
    // looping voice (the music) is never cut for an effect.
    engine::VoiceId Play(const engine::VoiceParams& params) override;
    void Stop(engine::VoiceId voice) override;
    void Pause(engine::VoiceId voice) override;
    void Resume(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume, float pan) override;
    bool IsPlaying(engine::VoiceId voice) const override;

    // Holds every channel while the window is away; the voices the engine paused itself
    // stay paused when it comes back.
    void PauseAll(bool paused);
    size_t cachedClips() const { return chunks_.size(); }

private:
    struct Chunk {
        std::weak_ptr<const engine::AudioClip> clip;
        std::vector<Uint8> audio;  // in the device's format
        Mix_Chunk chunk{};
    };
    struct Channel {
        engine::VoiceId voice = engine::kNoVoice;
        engine::AudioClipPtr clip;  // not freed while the channel may still read it
        bool loop = false;
        bool paused = false;  // by the engine
        uint64_t started = 0;
    };
    Mix_Chunk* ChunkFor(const engine::AudioClipPtr& clip);
    int ChannelOf(engine::VoiceId voice) const;
    int FreeChannel();
    // Drops the channels that ended and the converted copies of unloaded clips.
    void Sweep();

    bool open_ = false;
    std::string error_;
    bool held_ = false;
    int frequency_ = 0;
    Uint16 format_ = 0;
    int channels_ = 0;
    std::unordered_map<const engine::AudioClip*, std::unique_ptr<Chunk>> chunks_;
    std::vector<Channel> playing_;
    engine::VoiceId next_voice_ = 1;
    uint64_t plays_ = 0;
};

}  // namespace desktop
