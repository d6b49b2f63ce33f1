/*
 * Keeps clips in one map by key and plays them as looping music or one-shot effects. LoadAudioClip
 * fills the map on demand from the built-in resources and AsyLoadAudioClip from the bundle, while
 * PlaySound plays only what is already there, so its clip must be loaded first. Music uses the
 * single source fetched in Start; effects go to the scene's AudioSystem with a position. PlaySound
 * obeys the static IsUseSound, Play the stored setting.
 */
#include "audio/SoundManager.h"

#include <algorithm>

#include "base/DefultObjectManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "luahost/managers/LuaManager.h"
#include "resources/BuiltinResources.h"
#include "resources/ResourceManager.h"

namespace luagame {

void SoundManager::Start() {
    // Until this has run, `audio` refers to nothing and the music methods find no source to act
    // on.
    audio = gameObject().GetComponent<engine::AudioSource>();
}

void SoundManager::Add(const std::string& key, engine::AudioClipPtr value) {
    if (value && sounds.count(key) == 0) {
        sounds.emplace(key, std::move(value));
    }
}

engine::AudioClipPtr SoundManager::Get(const std::string& key) const {
    auto it = sounds.find(key);
    return it == sounds.end() ? nullptr : it->second;
}

engine::AudioClipPtr SoundManager::LoadAudioClip(const std::string& path) {
    if (engine::AudioClipPtr cached = Get(path)) {
        return cached;
    }
    auto* builtins = scene().Service<BuiltinResources>();
    engine::AudioClipPtr clip = builtins ? builtins->LoadAudioClip(path) : nullptr;
    if (!clip && builtins) {
        ReportMissingOnce("music " + path, "LoadAudioClip: no clip \"" + path + "\" (looked for " +
                                               (builtins->folder() / path).string() +
                                               ".wav and .ogg)");
    }
    // Add drops a null clip, so a path that failed is looked up again on the next call; only its
    // error message is not repeated.
    Add(path, clip);
    return clip;
}

void SoundManager::ReportMissingOnce(const std::string& key, const std::string& text) {
    if (reported_missing_.insert(key).second) {
        engine::Log::Error(text);
    }
}

void SoundManager::AsyLoadAudioClip(std::vector<std::string> soundName,
                                    std::function<void()> func) {
    ResourceManager* resources = ResManager();
    if (!resources) {
        return;
    }
    // The load may finish after the manager is destroyed; the Ref then gives null and the callback
    // ends without caching or calling `func`.
    engine::Ref<SoundManager> self(this);
    // Copied before `soundName` is moved into LoadWav, because the callback pairs the names with
    // the assets.
    std::vector<std::string> names = soundName;
    resources->LoadWav(kSoundBundle, std::move(soundName),
                       [self, names = std::move(names),
                        func = std::move(func)](const ResourceManager::Assets& assets) {
                           SoundManager* manager = self.Get();
                           if (!manager) {
                               return;
                           }
                           // One object per name asked for; any beyond the names have
                           // no key and are left out.
                           const size_t n = std::min(names.size(), assets.size());
                           // Pairing is by index, so a null asset is skipped without shifting the
                           // rest: for names "1" and "2" with only the second asset present, just
                           // "2" is added, and `func` still runs.
                           for (size_t i = 0; i < n; ++i) {
                               if (assets[i]) {
                                   manager->Add(names[i], assets[i]->clip);
                               }
                           }
                           if (func) {
                               func();
                           }
                       });
}

void SoundManager::PlaySound(const std::string& key) {
    if (!IsUseSound) {
        return;
    }
    engine::AudioClipPtr clip = Get(key);
    if (!clip) {
        std::string loaded;
        for (const auto& [name, sound] : sounds) {
            loaded += (loaded.empty() ? "" : ", ") + name;
        }
        // The prefix keeps these keys apart from LoadAudioClip's "music " ones, so a name missing
        // in both places is reported once for each.
        ReportMissingOnce("sound " + key,
                          "PlaySound: no clip \"" + key + "\" among the loaded sounds (" +
                              (loaded.empty() ? "none" : loaded) + "); effects are loaded from " +
                              kSoundBundle + " by AsyLoadAudioClip");
        return;
    }
    DefultObjectManager* roots = DefultObjectManager::getInstance();
    engine::GameObject* camera = roots ? roots->GetUseCamera() : nullptr;
    const engine::Vector3 where = camera ? camera->transform().position() : engine::Vector3{};
    if (auto* sound = scene().Service<engine::AudioSystem>()) {
        sound->PlayClipAtPoint(clip, where);
    }
}

void SoundManager::Play(engine::AudioClipPtr clip, engine::Vector3 position) {
    if (!clip || !CanPlaySoundEffect()) {
        return;
    }
    if (auto* sound = scene().Service<engine::AudioSystem>()) {
        sound->PlayClipAtPoint(clip, position);
    }
}

// The music counts as already playing when the current clip's name occurs anywhere in `name`: a
// clip named "bgm" is found in "music/bgm" at index 6 and plays on. With `canPlay` false the music
// stops whether or not the names match.
void SoundManager::PlayBacksound(const std::string& name, bool canPlay) {
    engine::AudioSource* source = audio.Get();
    const engine::AudioClipPtr current = source ? source->clip : nullptr;
    if (current && name.find(current->name) != std::string::npos) {
        if (canPlay) {
            return;  // the music plays on, uninterrupted
        }
    } else if (canPlay) {
        if (source) {
            source->loop = true;
            source->clip = LoadAudioClip(name);
            source->Play();
        }
        return;
    }
    StopBacksound();
}

void SoundManager::StopBacksound() {
    if (engine::AudioSource* source = audio.Get()) {
        // Clearing the clip makes pausing and resuming do nothing and lets the same name start
        // afresh; the entry in `sounds` stays, so that start needs no new load.
        source->Stop();
        source->clip = nullptr;
    }
    // What Util.ClearMemory does: collect the scripts' garbage, and the clip is let go.
    if (auto* lua =
            Registry().GetManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName)) {
        lua->LuaGC();
    }
    ++memory_clears_;
}

void SoundManager::PauseBacksound() {
    engine::AudioSource* source = audio.Get();
    if (source && source->clip) {
        source->Pause();
    }
}

void SoundManager::UnPauseBacksound() {
    engine::AudioSource* source = audio.Get();
    if (source && source->clip) {
        source->UnPause();
    }
}

}  // namespace luagame
