/*
 * Adapts SoundManager to what Lua can pass and receive. Clips cross the border wrapped in
 * LuaAudioClip, with an empty optional standing for an absent clip, and a Lua callback is turned
 * into a std::function. Calls that need neither are bound to the class directly.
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

// Keeps a null clip from reaching scripts as a LuaAudioClip with nothing inside.
std::optional<LuaAudioClip> ClipValue(const engine::AudioClipPtr& clip) {
    return clip ? std::optional<LuaAudioClip>(LuaAudioClip{clip}) : std::nullopt;
}

std::optional<LuaAudioClip> LoadAudioClip(SoundManager& sound, const std::string& path) {
    return ClipValue(sound.LoadAudioClip(path));
}

// The function is looked at when the clips are in: one released by then is not called.
void AsyLoadAudioClip(SoundManager& sound, std::vector<std::string> soundName,
                      std::optional<LuaFunction> func) {
    // Stays empty when the script gives no function, and SoundManager then skips the call.
    std::function<void()> done;
    if (func && func->IsSet()) {
        // std::function needs a callable that can be copied. The shared pointer lets all copies
        // refer to one LuaFunction, so releasing it through one copy counts for all.
        auto ref = std::make_shared<LuaFunction>(std::move(*func));
        done = [ref] {
            if (ref->IsSet()) {
                ref->Call();
                ref->Release();
            }
        };
    }
    sound.AsyLoadAudioClip(std::move(soundName), std::move(done));
}

void Play(SoundManager& sound, std::optional<LuaAudioClip> clip, engine::Vector3 position) {
    // A missing clip becomes null, which SoundManager::Play ignores.
    sound.Play(clip ? clip->clip : nullptr, position);
}

}  // namespace

void BindSoundManager(lua_State* L) {
    // The two switches are static members, so a script sets them on the class table and not on a
    // manager. `audio` has only a getter: scripts can use the source but not replace it.
    luahost::ClassBinder<SoundManager>(L, "SoundManager")
        .Base<engine::Component>()
        .StaticField(
            "IsUseSound", [] { return SoundManager::IsUseSound; },
            [](bool on) { SoundManager::IsUseSound = on; })
        .StaticField(
            "IsUseMusic", [] { return SoundManager::IsUseMusic; },
            [](bool on) { SoundManager::IsUseMusic = on; })
        .Property("audio", [](SoundManager& s) { return s.audio.Get(); })
        .Method<&LoadAudioClip>("LoadAudioClip")
        .Method<&AsyLoadAudioClip>("AsyLoadAudioClip")
        .Method<&SoundManager::PlaySound>("PlaySound")
        .Method<&Play>("Play")
        .Method<&SoundManager::CanPlayBackSound>("CanPlayBackSound")
        .Method<&SoundManager::CanPlaySoundEffect>("CanPlaySoundEffect")
        .Method<&SoundManager::PlayBacksound>("PlayBacksound")
        .Method<&SoundManager::PauseBacksound>("PauseBacksound")
        .Method<&SoundManager::UnPauseBacksound>("UnPauseBacksound");
}

}  // namespace luagame
