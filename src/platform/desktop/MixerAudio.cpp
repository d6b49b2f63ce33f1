/*
 * Plays the engine's sounds on the channels of SDL2_mixer. A voice is found through a table
 * indexed by channel number, and each clip's audio is converted once to the device's format and
 * cached under the clip's address. Every Play that has audio first sweeps out finished voices and
 * the audio of clips that are gone, then takes a free channel or gives up an old one. A voice's
 * own pause and the pause of everything are kept apart, so lifting one does not undo the other.
 * When the device did not open, voice calls do nothing.
 */
#include "platform/desktop/MixerAudio.h"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include "engine/core/SharedLibrary.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/log/Log.h"

namespace desktop {
namespace {

// SDL2_mixer's functions, from the library loaded by the first mixer: it and its decoders
// (FluidSynth, GLib, FLAC, ...) stay out of a window's start and of screenshots. The
// browser links it in.
struct MixerApi {
// One list both declares the pointers and binds them, so a function added here gets both. Each
// pointer takes its type from the SDL header's declaration.
#define LUAGAME_MIXER_FUNCTIONS(X) \
    X(Mix_AllocateChannels)        \
    X(Mix_CloseAudio)              \
    X(Mix_HaltChannel)             \
    X(Mix_OpenAudio)               \
    X(Mix_Pause)                   \
    X(Mix_PlayChannelTimed)        \
    X(Mix_Playing)                 \
    X(Mix_QuerySpec)               \
    X(Mix_Resume)                  \
    X(Mix_SetPanning)              \
    X(Mix_Volume)
#define LUAGAME_MIXER_MEMBER(name) decltype(&::name) name = nullptr;
    LUAGAME_MIXER_FUNCTIONS(LUAGAME_MIXER_MEMBER)
#undef LUAGAME_MIXER_MEMBER
    std::string error;  // empty when loaded
};

// Loaded once and never unloaded (safe from any thread).
const MixerApi& Mixer() {
    // Runs at the first call, and its result is kept even when loading fails: there is no second
    // try.
    static const MixerApi api = [] {
        MixerApi a;
#ifdef __EMSCRIPTEN__
#define LUAGAME_MIXER_BIND(name) a.name = &::name;
        LUAGAME_MIXER_FUNCTIONS(LUAGAME_MIXER_BIND)
#undef LUAGAME_MIXER_BIND
#else
        engine::SharedLibrary library("libSDL2_mixer-2.0.so.0", "SDL2_mixer");
        // The pointers stay null here, so the error must be checked before any of them is called;
        // the constructor does that, and open_ guards the rest.
        if (!library.opened()) {
            a.error = library.error();
            return a;
        }
#define LUAGAME_MIXER_BIND(name) library.Bind(a.name, #name);
        LUAGAME_MIXER_FUNCTIONS(LUAGAME_MIXER_BIND)
#undef LUAGAME_MIXER_BIND
        a.error = library.error();
#endif
        return a;
    }();
    return api;
}

// Maps 0..1 to the mixer's 0..128, so 0.5 becomes 64; values outside are clamped.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Pan runs from -1 (left) to 1 (right): 0 gives 127 on both sides, 0.5 gives 64 and 191, and 1
// gives 0 and 254, which still fits a Uint8.
void SetPan(int channel, float pan) {
    float p = std::clamp(pan, -1.0f, 1.0f);
    Mixer().Mix_SetPanning(channel, static_cast<Uint8>(std::lround(127 * (1 - p))),
                           static_cast<Uint8>(std::lround(127 * (1 + p))));
}

}  // namespace

MixerAudio::MixerAudio() {
    if (!Mixer().error.empty()) {
        error_ = Mixer().error;
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    if (Mixer().Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Read before the subsystem is shut down, since later SDL calls may replace the message.
        error_ = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The device may open with other values than those asked for; ChunkFor converts to the ones
    // read here.
    Mixer().Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mixer().Mix_AllocateChannels(kChannels);
    // Same size as the mixer's channels, so an index into playing_ is a channel number.
    playing_.resize(kChannels);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (!open_) {
        return;
    }
    // Playback has to stop before the members go, because the chunks point into buffers that
    // chunks_ owns.
    Mixer().Mix_HaltChannel(-1);
    Mixer().Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkFor(const engine::AudioClipPtr& clip) {
    if (!clip || clip->channels <= 0 || clip->frequency <= 0) {
        return nullptr;
    }
    auto found = chunks_.find(clip.get());
    // A new clip can get the address of a destroyed one, so an entry counts only while its own
    // clip is alive; otherwise it is replaced below.
    if (found != chunks_.end() && !found->second->clip.expired()) {
        return &found->second->chunk;
    }
    // Converted here, at its first play, when it was read unconverted.
    const std::vector<int16_t>& samples = clip->Samples();
    if (samples.empty()) {
        return nullptr;
    }
    SDL_AudioCVT cvt;
    // SDL returns 0 when no conversion is needed and 1 when one is, so only a negative result is a
    // failure.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->frequency,
                          format_, static_cast<Uint8>(channels_), frequency_) < 0) {
        engine::Log::Warning("cannot convert the sound " + clip->name + ": " + SDL_GetError());
        return nullptr;
    }
    auto chunk = std::make_unique<Chunk>();
    chunk->clip = clip;
    const size_t bytes = samples.size() * sizeof(int16_t);
    // SDL converts in place and needs room for the largest step: 1000 samples are 2000 bytes, and
    // with len_mult 2 the buffer is 4000.
    chunk->audio.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(chunk->audio.data(), samples.data(), bytes);
    if (cvt.needed) {
        cvt.buf = chunk->audio.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            engine::Log::Warning("cannot convert the sound " + clip->name + ": " + SDL_GetError());
            return nullptr;
        }
        // Cut to the converted length before the pointer and size are taken, so no leftover bytes
        // are played.
        chunk->audio.resize(static_cast<size_t>(cvt.len_cvt));
    }
    chunk->chunk.allocated = 0;  // the buffer is ours
    chunk->chunk.abuf = chunk->audio.data();
    chunk->chunk.alen = static_cast<Uint32>(chunk->audio.size());
    chunk->chunk.volume = MIX_MAX_VOLUME;
    // The chunk is on the heap, so this pointer stays good after the move and as the map changes.
    Mix_Chunk* result = &chunk->chunk;
    chunks_[clip.get()] = std::move(chunk);
    return result;
}

// A voice that has ended is still found until the next Sweep. A closed device or an unknown voice
// gives -1, on which the callers do nothing.
int MixerAudio::ChannelOf(engine::VoiceId voice) const {
    if (!open_ || voice == engine::kNoVoice) {
        return -1;
    }
    for (size_t c = 0; c < playing_.size(); ++c) {
        if (playing_[c].voice == voice) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

void MixerAudio::Sweep() {
    for (size_t c = 0; c < playing_.size(); ++c) {
        if (playing_[c].voice != engine::kNoVoice && !Mixer().Mix_Playing(static_cast<int>(c))) {
            playing_[c] = Channel{};
        }
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        it = it->second->clip.expired() ? chunks_.erase(it) : std::next(it);
    }
}

// With every channel busy, the voice that started first is cut off, but never a looping one: with
// starts 7 (looping), 9 and 8, the third channel is taken. If all of them loop, the result is -1.
int MixerAudio::FreeChannel() {
    Sweep();
    int oldest = -1;
    for (size_t c = 0; c < playing_.size(); ++c) {
        const Channel& channel = playing_[c];
        if (channel.voice == engine::kNoVoice) {
            return static_cast<int>(c);
        }
        if (!channel.loop && (oldest < 0 || channel.started < playing_[oldest].started)) {
            oldest = static_cast<int>(c);
        }
    }
    if (oldest >= 0) {
        Mixer().Mix_HaltChannel(oldest);
        playing_[static_cast<size_t>(oldest)] = Channel{};
    }
    return oldest;
}

engine::VoiceId MixerAudio::Play(const engine::VoiceParams& params) {
    if (!open_) {
        return engine::kNoVoice;
    }
    // The audio is prepared first, so a clip that cannot be played does not cost another voice its
    // channel.
    Mix_Chunk* chunk = ChunkFor(params.clip);
    const int channel = chunk ? FreeChannel() : -1;
    if (channel < 0) {
        return engine::kNoVoice;
    }
    // Set before the start, so the sound does not begin with the channel's previous volume and
    // pan.
    Mixer().Mix_Volume(channel, MixVolume(params.volume));
    SetPan(channel, params.pan);
    // A loop count of -1 repeats without end and 0 plays once; the last -1 sets no time limit.
    if (Mixer().Mix_PlayChannelTimed(channel, chunk, params.loop ? -1 : 0, -1) < 0) {
        return engine::kNoVoice;
    }
    // The voice's own paused flag stays false, so PauseAll(false) will start it.
    if (held_) {
        Mixer().Mix_Pause(channel);
    }
    Channel& c = playing_[static_cast<size_t>(channel)];
    c = Channel{next_voice_++, params.clip, params.loop, false, ++plays_};
    return c.voice;
}

void MixerAudio::Stop(engine::VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) {
        Mixer().Mix_HaltChannel(c);
        playing_[static_cast<size_t>(c)] = Channel{};
    }
}

void MixerAudio::Pause(engine::VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) {
        playing_[static_cast<size_t>(c)].paused = true;
        Mixer().Mix_Pause(c);
    }
}

void MixerAudio::Resume(engine::VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) {
        playing_[static_cast<size_t>(c)].paused = false;
        // While everything is held, only the flag changes; PauseAll(false) then resumes the
        // channel.
        if (!held_) {
            Mixer().Mix_Resume(c);
        }
    }
}

void MixerAudio::SetVolume(engine::VoiceId voice, float volume, float pan) {
    if (int c = ChannelOf(voice); c >= 0) {
        Mixer().Mix_Volume(c, MixVolume(volume));
        SetPan(c, pan);
    }
}

bool MixerAudio::IsPlaying(engine::VoiceId voice) const {
    // A paused channel still counts as playing for the mixer.
    const int c = ChannelOf(voice);
    return c >= 0 && Mixer().Mix_Playing(c) != 0;
}

void MixerAudio::PauseAll(bool paused) {
    if (!open_ || paused == held_) {
        return;
    }
    held_ = paused;
    for (size_t c = 0; c < playing_.size(); ++c) {
        const int channel = static_cast<int>(c);
        if (paused) {
            Mixer().Mix_Pause(channel);
        } else if (!playing_[c].paused) {
            Mixer().Mix_Resume(channel);
        }
    }
}

}  // namespace desktop
