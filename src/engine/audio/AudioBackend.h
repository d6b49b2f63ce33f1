#pragma once
// What plays sound. The engine starts voices (one clip each, looping or once) and changes
// their volume and pan; a back end mixes them. The desktop front end implements it over
// SDL2_mixer (a voice per mixer channel); NullAudioBackend records every call instead.
//
// All calls come from the main thread. A voice that does not loop ends by itself when its
// clip has played; calls on an ended or unknown voice are ignored.

#include <cstdint>

#include "engine/audio/AudioClip.h"

namespace engine {

// Never reused; 0 is no voice.
using VoiceId = uint64_t;
constexpr VoiceId kNoVoice = 0;

struct VoiceParams {
    AudioClipPtr clip;  // never null
    bool loop = false;
    float volume = 1;  // 0..1, listener distance already applied
    float pan = 0;     // -1 full left .. 1 full right
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the clip at once; kNoVoice when it cannot play (no free channel, a clip
    // the device cannot take): the sound is then simply not heard.
    virtual VoiceId Play(const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // Pause keeps the voice's place; Resume goes on from there.
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume, float pan) = 0;
    // Started, not stopped and not yet at its end (a paused voice counts as playing).
    virtual bool IsPlaying(VoiceId voice) const = 0;
};

}  // namespace engine
