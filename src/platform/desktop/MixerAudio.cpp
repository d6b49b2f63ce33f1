#include "platform/desktop/MixerAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"

namespace desktop {
namespace {

constexpr int kMusicChannel = 0;  // effects use 1..kEffectChannels

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warning(std::string("no audio (") + SDL_GetError() + "); playing in silence");
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::Log::Warning(std::string("no audio device (") + Mix_GetError() +
                             "); playing in silence");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(1 + kEffectChannels);
    Mix_ReserveChannels(1);  // the music channel is never picked for an effect
    playing_.resize(1 + kEffectChannels);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkFor(const engine::AudioClipPtr& clip) {
    if (!clip || clip->channels <= 0 || clip->frequency <= 0 || clip->samples.empty()) {
        return nullptr;
    }
    auto found = chunks_.find(clip.get());
    if (found != chunks_.end() && !found->second->clip.expired()) {
        return &found->second->chunk;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->frequency,
                          format_, static_cast<Uint8>(channels_), frequency_) < 0) {
        engine::Log::Warning("cannot convert the sound " + clip->name + ": " + SDL_GetError());
        return nullptr;
    }
    auto chunk = std::make_unique<Chunk>();
    chunk->clip = clip;
    const size_t bytes = clip->samples.size() * sizeof(int16_t);
    chunk->audio.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(chunk->audio.data(), clip->samples.data(), bytes);
    if (cvt.needed) {
        cvt.buf = chunk->audio.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            engine::Log::Warning("cannot convert the sound " + clip->name + ": " + SDL_GetError());
            return nullptr;
        }
        chunk->audio.resize(static_cast<size_t>(cvt.len_cvt));
    }
    chunk->chunk.allocated = 0;  // the buffer is ours
    chunk->chunk.abuf = chunk->audio.data();
    chunk->chunk.alen = static_cast<Uint32>(chunk->audio.size());
    chunk->chunk.volume = MIX_MAX_VOLUME;
    Mix_Chunk* result = &chunk->chunk;
    chunks_[clip.get()] = std::move(chunk);
    return result;
}

void MixerAudio::PlayMusic(const engine::AudioClipPtr& clip, bool loop, float volume) {
    if (!open_) {
        return;
    }
    Mix_HaltChannel(kMusicChannel);
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) {
        playing_[kMusicChannel].reset();
        return;
    }
    playing_[kMusicChannel] = clip;
    Mix_Volume(kMusicChannel, MixVolume(volume));
    Mix_PlayChannel(kMusicChannel, chunk, loop ? -1 : 0);
}

void MixerAudio::StopMusic() {
    if (open_) {
        Mix_HaltChannel(kMusicChannel);
        playing_[kMusicChannel].reset();
    }
}

void MixerAudio::SetMusicVolume(float volume) {
    if (open_) {
        Mix_Volume(kMusicChannel, MixVolume(volume));
    }
}

bool MixerAudio::musicPlaying() const {
    return open_ && Mix_Playing(kMusicChannel) != 0;
}

void MixerAudio::PlayEffect(const engine::AudioClipPtr& clip, float volume, float pan) {
    if (!open_) {
        return;
    }
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) {
        return;
    }
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        // Every effect channel is busy: the one playing longest gives way.
        channel = Mix_GroupOldest(-1);
        if (channel < 0 || channel == kMusicChannel) {
            return;
        }
        Mix_HaltChannel(channel);
        channel = Mix_PlayChannel(channel, chunk, 0);
        if (channel < 0) {
            return;
        }
    }
    playing_[static_cast<size_t>(channel)] = clip;
    Mix_Volume(channel, MixVolume(volume));
    float p = std::clamp(pan, -1.0f, 1.0f);
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(127 * (1 - p))),
                   static_cast<Uint8>(std::lround(127 * (1 + p))));
}

void MixerAudio::StopEffects() {
    if (!open_) {
        return;
    }
    for (int c = 1; c <= kEffectChannels; ++c) {
        Mix_HaltChannel(c);
        playing_[static_cast<size_t>(c)].reset();
    }
}

void MixerAudio::Pause(bool paused) {
    if (!open_) {
        return;
    }
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

void MixerAudio::Sweep() {
    if (!open_) {
        return;
    }
    for (size_t c = 0; c < playing_.size(); ++c) {
        if (playing_[c] && !Mix_Playing(static_cast<int>(c))) {
            playing_[c].reset();
        }
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second->clip.expired()) {
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
