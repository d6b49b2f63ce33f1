// Audio for scripts: clips (assets), sources and listeners.

#include <optional>

#include "engine/audio/AudioSystem.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/UiHandles.h"

namespace luahost {
namespace {

using engine::AudioSource;

// A null clip becomes an empty optional, so a script reads nil instead of a handle around nothing.
// This keeps the rule that the AudioClip getters below depend on: they dereference c.clip without
// testing it.
std::optional<LuaAudioClip> ClipValue(const engine::AudioClipPtr& clip) {
    return clip ? std::optional<LuaAudioClip>(LuaAudioClip{clip}) : std::nullopt;
}

}  // namespace

void BindAudio(lua_State* L) {
    ClassBinder<LuaAudioClip>(L, "AudioClip")
        .Property("name", [](LuaAudioClip& c) { return c.clip->name; })
        .Property("length", [](LuaAudioClip& c) { return c.clip->length(); })
        .Property("channels", [](LuaAudioClip& c) { return c.clip->channels; })
        .Property("frequency", [](LuaAudioClip& c) { return c.clip->frequency; })
        .Property("samples", [](LuaAudioClip& c) { return static_cast<double>(c.clip->frames()); });

    // Assigning nil to clip arrives as an empty optional and stores nullptr in the source, so
    // clearing and replacing a clip go through the same setter.
    ClassBinder<AudioSource>(L, "AudioSource")
        .Base<engine::Component>()
        .Property(
            "clip", [](AudioSource& s) { return ClipValue(s.clip); },
            [](AudioSource& s, std::optional<LuaAudioClip> c) { s.clip = c ? c->clip : nullptr; })
        .Property("isPlaying", [](AudioSource& s) { return s.isPlaying(); })
        .Method("Play", [](AudioSource& s) { s.Play(); })
        .Method("Stop", [](AudioSource& s) { s.Stop(); })
        .Method("Pause", [](AudioSource& s) { s.Pause(); })
        .Method("UnPause", [](AudioSource& s) { s.UnPause(); })
        .Method("PlayOneShot",
                [](AudioSource& s, const LuaAudioClip& c, std::optional<float> scale) {
                    // Only a missing scale becomes 1; an explicit 0 is passed on as 0.
                    s.PlayOneShot(c.clip, scale.value_or(1));
                });
    // Adds no members of its own; a script reaches a listener through what Component offers.
    ClassBinder<engine::AudioListener>(L, "AudioListener").Base<engine::Component>();
}

}  // namespace luahost
