/*
 * Imitates a mixer by bookkeeping alone: no thread or timer runs, and whether a voice still plays
 * is worked out from the clock whenever IsPlaying is asked. Play adds a voice, the other calls
 * change it while it lives, and those that take effect leave a record through Note. Calls on an
 * unknown or ended voice do nothing and are not recorded.
 */
#include "engine/audio/NullAudioBackend.h"

namespace engine {

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
    for (Voice& v : voices_) {
        if (v.id == id) {
            return &v;
        }
    }
    return nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) const {
    // The search changes nothing, so the const overload can borrow the other one.
    return const_cast<NullAudioBackend*>(this)->Find(id);
}

void NullAudioBackend::Note(AudioRecord::Kind kind, const Voice& voice, float volume, float pan) {
    records_.push_back({kind, time_.unscaledTime, voice.id, voice.clip ? voice.clip->name : "",
                        voice.loop, volume, pan});
}

VoiceId NullAudioBackend::Play(const VoiceParams& params) {
    if (!params.clip) {
        return kNoVoice;
    }
    // Ended voices are dropped so a long run keeps a short list.
    std::erase_if(voices_, [this](const Voice& v) { return !IsPlaying(v.id); });
    // Ids count up and are not reused, so an old id can't reach a newer voice.
    voices_.push_back({next_++, params.clip, params.loop, time_.unscaledTime, 0});
    Note(AudioRecord::Kind::Play, voices_.back(), params.volume, params.pan);
    return voices_.back().id;
}

void NullAudioBackend::Stop(VoiceId id) {
    if (Voice* v = Find(id); v && IsPlaying(id)) {
        // The voice is only marked here; the next Play removes it from the list.
        v->stopped = true;
        Note(AudioRecord::Kind::Stop, *v);
    }
}

void NullAudioBackend::Pause(VoiceId id) {
    if (Voice* v = Find(id); v && IsPlaying(id) && !v->paused) {
        // Banks the time played so far. A 3 second clip started at 10 and paused at 12 has 2
        // banked; resumed at 20, it ends at 21.
        v->playedBefore += time_.unscaledTime - v->started;
        v->paused = true;
        Note(AudioRecord::Kind::Pause, *v);
    }
}

void NullAudioBackend::Resume(VoiceId id) {
    if (Voice* v = Find(id); v && v->paused && !v->stopped) {
        v->paused = false;
        v->started = time_.unscaledTime;
        Note(AudioRecord::Kind::Resume, *v);
    }
}

void NullAudioBackend::SetVolume(VoiceId id, float volume, float pan) {
    if (Voice* v = Find(id); v && IsPlaying(id)) {
        Note(AudioRecord::Kind::Volume, *v, volume, pan);
    }
}

bool NullAudioBackend::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v || v->stopped) {
        return false;
    }
    // Looped and paused voices don't run out with time; a looped one ends only through Stop.
    if (v->loop || v->paused) {
        return true;
    }
    return v->playedBefore + (time_.unscaledTime - v->started) < v->clip->length();
}

std::vector<AudioRecord> NullAudioBackend::Plays() const {
    std::vector<AudioRecord> plays;
    for (const AudioRecord& r : records_) {
        if (r.kind == AudioRecord::Kind::Play) {
            plays.push_back(r);
        }
    }
    return plays;
}

}  // namespace engine
