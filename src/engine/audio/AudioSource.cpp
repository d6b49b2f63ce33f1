/*
 * Plays a clip as one voice of the audio back end and holds its id in voice_, which Stop, Pause
 * and UnPause act on. Play ends the earlier voice, lets the AudioSystem mix volume and pan, and
 * joins the playing list only if a voice was given. One-shots run beside it without a stored id.
 * Without an AudioSystem nothing sounds.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

AudioSystem* AudioSource::system() const {
    return scene().Service<AudioSystem>();
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (AudioSystem* audio = system(); audio && voice_ != kNoVoice) {
        audio->Update();
    }
}

void AudioSource::Play() {
    AudioSystem* audio = system();
    if (!audio) {
        return;
    }
    if (voice_ != kNoVoice) {
        audio->backend().Stop(voice_);
        voice_ = kNoVoice;
    }
    paused_ = false;
    if (!clip || !IsActiveAndEnabled()) {
        return;  // a source without a clip plays silence
    }
    VoiceParams p;
    p.clip = clip;
    p.loop = loop;
    // Mute sends volume 0 instead of skipping the voice, so the clip still runs.
    audio->Mix(transform().position(), spatialBlend, rolloff, mute ? 0 : volume_, p.volume, p.pan);
    voice_ = audio->backend().Play(p);
    sent_volume_ = p.volume;
    sent_pan_ = p.pan;
    if (voice_ != kNoVoice) {
        audio->AddPlaying(*this);
    }
}

void AudioSource::Stop() {
    paused_ = false;
    if (voice_ == kNoVoice) {
        return;
    }
    if (AudioSystem* audio = system()) {
        audio->backend().Stop(voice_);
        audio->RemovePlaying(*this);
    }
    voice_ = kNoVoice;
}

void AudioSource::Pause() {
    AudioSystem* audio = system();
    if (audio && voice_ != kNoVoice && !paused_ && audio->backend().IsPlaying(voice_)) {
        audio->backend().Pause(voice_);
        paused_ = true;
    }
}

void AudioSource::UnPause() {
    AudioSystem* audio = system();
    if (audio && voice_ != kNoVoice && paused_) {
        audio->backend().Resume(voice_);
        paused_ = false;
    }
}

bool AudioSource::isPlaying() const {
    AudioSystem* audio = system();
    // The back end counts a paused voice as playing, hence the separate paused_ test.
    return audio && voice_ != kNoVoice && !paused_ && audio->backend().IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    AudioSystem* audio = system();
    if (!audio || !oneShot || !IsActiveAndEnabled()) {
        return;
    }
    VoiceParams p;
    p.clip = oneShot;
    audio->Mix(transform().position(), spatialBlend, rolloff,
               mute ? 0 : volume_ * std::max(volumeScale, 0.0f), p.volume, p.pan);
    // The id is dropped, so a later Stop or Pause does not reach this sound.
    audio->backend().Play(p);
}

void AudioSource::OnEnable() {
    // Only the first enabling starts the clip; enabling again later stays silent.
    if (playOnAwake && !played_on_awake_) {
        played_on_awake_ = true;
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace engine
