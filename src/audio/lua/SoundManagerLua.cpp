/*
 * Opens SoundManager to Lua, with small adapters where the C++ signatures do not suit a script.
 * Clips cross the border as LuaAudioClip values, with an empty optional for an absent one, and a
 * Lua callback is wrapped in a std::function that the background load runs at its end.
 * BindSoundManager registers these adapters beside the member functions that can be bound
 * directly.
 */
#include "audio/lua/SoundManagerLua.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/UiHandles.h"

namespace luagame {
namespace {

using luahost::LuaAudioClip;
using luahost::LuaFunction;

// Turns a null clip into an empty optional, so that a script gets nil and can test for it instead
// of holding a value with no clip inside.
std::optional<LuaAudioClip> ClipValue(const engine::AudioClipPtr& clip) {
    return clip ? std::optional<LuaAudioClip>(LuaAudioClip{clip}) : std::nullopt;
}

std::optional<LuaAudioClip> LoadAudioClip(SoundManager& sound, const std::string& path) {
    return ClipValue(sound.LoadAudioClip(path));
}

// The function is looked at when the clips are in: one released by then is not called.
void AsyLoadAudioClip(SoundManager& sound, std::vector<std::string> soundName,
                      std::optional<LuaFunction> func) {
    // Stays empty when the script gives no function or one already released; SoundManager tests
    // for that before calling, so the clips are still loaded and cached.
    std::function<void()> done;
    if (func && func->IsSet()) {
        // std::function needs a callable that can be copied, so the function is held through a
        // shared_ptr: every copy of `done` then sees the same LuaFunction and the same released
        // state.
        auto ref = std::make_shared<LuaFunction>(std::move(*func));
        done = [ref] {
            if (ref->IsSet()) {
                ref->Call();
                // The callback is for one use; releasing it here drops the hold on the script's
                // function once the batch is done.
                ref->Release();
            }
        };
    }
    sound.AsyLoadAudioClip(std::move(soundName), std::move(done));
}

// A missing clip is passed on as null, which SoundManager::Play ignores, so a script may hand over
// the result of LoadAudioClip without testing it.
void Play(SoundManager& sound, std::optional<LuaAudioClip> clip, engine::Vector3 position) {
    sound.Play(clip ? clip->clip : nullptr, position);
}

}  // namespace

// The two switches are bound through getter and setter lambdas, so a script's assignment changes
// the C++ static itself and PlaySound sees it on its next call. `audio` has a getter only.
void BindSoundManager(lua_State* L) {
    luahost::ClassBinder<SoundManager>(L, "SoundManager")
        .Doc("Music and sound effects, loaded from the sound bundle and played by name.")
        .Base<engine::Component>()
        .StaticField(
            "IsUseSound", [] { return SoundManager::IsUseSound; },
            [](bool on) { SoundManager::IsUseSound = on; })
        .Doc("The switch of the effects PlaySound plays.")
        .StaticField(
            "IsUseMusic", [] { return SoundManager::IsUseMusic; },
            [](bool on) { SoundManager::IsUseMusic = on; })
        .Doc("The music switch, kept for the scripts (the host does not read it).")
        .Property("audio", [](SoundManager& s) { return s.audio.Get(); })
        .Doc("The source the background music plays on.")
        .Method<&LoadAudioClip>("LoadAudioClip")
        .Doc("The clip loaded by that name, else the built-in sound at that path (kept), or nil.")
        .Method<&AsyLoadAudioClip>("AsyLoadAudioClip")
        .Doc(
            "Loads the named clips of the bundle sound_asset in the background, kept by name, then "
            "calls f().")
        .Method<&SoundManager::PlaySound>("PlaySound")
        .Doc(
            "Plays a clip loaded by AsyLoadAudioClip once, where the camera in use is (not when "
            "IsUseSound is off).")
        .Method<&Play>("Play")
        .Doc("Plays a clip once at a place, when the stored effects setting allows it.")
        .Method<&SoundManager::CanPlayBackSound>("CanPlayBackSound")
        .Doc("True when the stored music setting is on.")
        .Method<&SoundManager::CanPlaySoundEffect>("CanPlaySoundEffect")
        .Doc("True when the stored effects setting is on.")
        .Method<&SoundManager::PlayBacksound>("PlayBacksound")
        .Doc("Starts the named music looping (kept when it plays already), or with false stops it.")
        .Method<&SoundManager::PauseBacksound>("PauseBacksound")
        .Doc("Pauses the music.")
        .Method<&SoundManager::UnPauseBacksound>("UnPauseBacksound")
        .Doc("Goes on with the paused music.");
}

}  // namespace luagame
