/*
 * Turns the position, blend and volume of playing sources into the volume and pan that the back
 * end gets. Sources enter the list through AddPlaying and leave it through RemovePlaying, or when
 * Update, hooked into the Render phase, finds that their voice has ended. Mix does the arithmetic
 * for Update and also for the clips played without a source, whose volume is worked out once at
 * the start and not followed afterwards. Listeners and sources are held as Refs and looked up
 * again at use.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine),
      backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>(engine.time())) {
    engine.scene().Provide<AudioSystem>(this);
    hook_ = engine.AddHook(FramePhase::Render, [this] { Update(); });
}

AudioSystem::~AudioSystem() {
    engine_.RemoveHook(hook_);
    // Another system may have taken the scene's slot since, and its registration has to stay.
    if (engine_.scene().Service<AudioSystem>() == this) {
        engine_.scene().Provide<AudioSystem>(nullptr);
    }
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) {
        return;
    }
    for (const Ref<AudioSource>& ref : playing_) {
        if (AudioSource* s = ref.Get()) {
            backend_->Stop(s->voice_);
            // A voice id belongs to the back end that gave it, so it is cleared before the new one
            // could be asked about it.
            s->voice_ = kNoVoice;
        }
    }
    backend_ = std::move(backend);
    std::vector<Ref<AudioSource>> restart;
    // Emptying the list first lets sources register again through AddPlaying without changing the
    // vector being walked.
    std::swap(restart, playing_);
    for (const Ref<AudioSource>& ref : restart) {
        if (AudioSource* s = ref.Get(); s && s->loop && !s->paused_) {
            s->Play();
        }
    }
}

AudioListener* AudioSystem::activeListener() const {
    // Walks from the back, so the listener added last wins, and one that is inactive gives way to
    // the one before it.
    for (size_t i = listeners_.size(); i-- > 0;) {
        if (AudioListener* l = listeners_[i].Get(); l && l->IsActiveAndEnabled()) {
            return l;
        }
    }
    return nullptr;
}

void AudioSystem::AddListener(AudioListener& listener) {
    // Adding a listener again moves it to the end instead of listing it twice.
    RemoveListener(listener);
    listeners_.push_back(Ref<AudioListener>(listener));
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    std::erase(listeners_, Ref<AudioListener>(listener));
}

void AudioSystem::AddPlaying(AudioSource& source) {
    Ref<AudioSource> ref(source);
    if (std::find(playing_.begin(), playing_.end(), ref) == playing_.end()) {
        playing_.push_back(ref);
    }
}

void AudioSystem::RemovePlaying(AudioSource& source) {
    std::erase(playing_, Ref<AudioSource>(source));
}

void AudioSystem::Mix(Vector3 position, float spatialBlend, const Rolloff& rolloff, float volume,
                      float& outVolume, float& outPan) const {
    AudioListener* listener = activeListener();
    // Without a listener everything is silent, 2D sounds included.
    if (!listener) {
        outVolume = 0;
        outPan = 0;
        return;
    }
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    float attenuation = 1, pan = 0;
    if (blend > 0) {
        Vector3 d = position - listener->transform().position();
        float distance = d.Magnitude();
        // The floors keep both divisors above zero and maxD no smaller than minD, whatever the
        // rolloff holds.
        float minD = std::max(rolloff.minDistance, 1e-4f);
        float maxD = std::max(rolloff.maxDistance, minD);
        // With distances 1 and 500, a sound 4 away gets 0.25 and one at exactly 500 gets 0; 250 to
        // the right pans 0.5.
        attenuation = distance >= maxD ? 0 : std::min(1.0f, minD / std::max(distance, minD));
        pan = std::clamp(d.x / maxD, -1.0f, 1.0f);
    }
    // The blend fades between the flat and the attenuated volume: blend 0.5 with attenuation 0.25
    // gives 0.5 + 0.125 = 0.625.
    outVolume = std::clamp(volume, 0.0f, 1.0f) * (1 - blend + blend * attenuation);
    outPan = pan * blend;
}

void AudioSystem::PlayClipAtPoint(const AudioClipPtr& clip, Vector3 position, float volume) {
    if (!clip) {
        return;
    }
    VoiceParams p;
    p.clip = clip;
    Mix(position, 1, Rolloff{}, volume, p.volume, p.pan);
    backend_->Play(p);
}

void AudioSystem::PlayOneShot2D(const AudioClipPtr& clip, float volume) {
    if (!clip) {
        return;
    }
    VoiceParams p;
    p.clip = clip;
    Mix({}, 0, Rolloff{}, volume, p.volume, p.pan);
    backend_->Play(p);
}

void AudioSystem::Update() {
    // Dead sources and ended voices go first, which is why the loop below can use its pointers
    // unchecked.
    std::erase_if(playing_, [this](const Ref<AudioSource>& ref) {
        AudioSource* s = ref.Get();
        return !s || !backend_->IsPlaying(s->voice_);
    });
    for (const Ref<AudioSource>& ref : playing_) {
        AudioSource* s = ref.Get();
        float volume, pan;
        Mix(s->transform().position(), s->spatialBlend, s->rolloff, s->mute ? 0 : s->volume(),
            volume, pan);
        if (volume != s->sent_volume_ || pan != s->sent_pan_) {
            backend_->SetVolume(s->voice_, volume, pan);
            s->sent_volume_ = volume;
            s->sent_pan_ = pan;
        }
    }
}

}  // namespace engine
