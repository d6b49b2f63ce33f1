#pragma once
// The background music and the sound effects: a cache of clips by key, loaded from the
// built-in resources one at a time or from the bundle "sound_asset" in batches, and the
// player's switches. Registered as "SoundManager"; all but Add and Get are open to the
// scripts.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Manager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/prefs/Prefs.h"

namespace luagame {

class SoundManager : public Manager {
public:
    static constexpr const char* kSoundBundle = "sound_asset";
    static constexpr const char* kBackSoundKey = "LuaGame_BackSound";
    static constexpr const char* kSoundEffectKey = "LuaGame_SoundEffect";

    // `prefs` holds the player's switches; it must outlive the manager.
    explicit SoundManager(engine::Prefs& prefs) : prefs_(prefs) {}
    const char* TypeName() const override { return "SoundManager"; }

    // Switch for keyed effects (PlaySound).
    static inline bool IsUseSound = true;
    // The music switch kept for the scripts and the combat manager; not read here.
    static inline bool IsUseMusic = true;

    // Takes the audio source of the manager's own object for the music.
    void Start() override;

    // Caches `value` under `key` unless the key has a clip already (the first one wins)
    // or the clip is absent.
    void Add(const std::string& key, engine::AudioClipPtr value);
    engine::AudioClipPtr Get(const std::string& key) const;
    // The cached clip for `path`, else the built-in resource at `path` (cached when found).
    engine::AudioClipPtr LoadAudioClip(const std::string& path);
    // Loads the named clips from "sound_asset" in the background, caches each under its
    // name, then calls `func`.
    void AsyLoadAudioClip(std::vector<std::string> soundName, std::function<void()> func);

    // A cached effect, once, where the camera in use is (nothing when IsUseSound is off).
    void PlaySound(const std::string& key);
    // `clip` once at `position`, when the stored effects switch allows it.
    void Play(engine::AudioClipPtr clip, engine::Vector3 position);

    bool CanPlayBackSound() const { return prefs_.GetInt(kBackSoundKey, 1) == 1; }
    bool CanPlaySoundEffect() const { return prefs_.GetInt(kSoundEffectKey, 1) == 1; }

    // Starts the music `name` (looping), keeps it when it already plays, or, with
    // `canPlay` false, stops it and frees memory. The caller decides `canPlay`.
    void PlayBacksound(const std::string& name, bool canPlay);
    void PauseBacksound();
    void UnPauseBacksound();

    engine::Ref<engine::AudioSource> audio;
    std::map<std::string, engine::AudioClipPtr> sounds;

    // Times the music was stopped and memory freed; for tests.
    int memoryClears() const { return memory_clears_; }

private:
    void StopBacksound();
    // Logs `text` the first time `key` comes.
    void ReportMissingOnce(const std::string& key, const std::string& text);

    engine::Prefs& prefs_;
    int memory_clears_ = 0;
    std::set<std::string> reported_missing_;
};

}  // namespace luagame
