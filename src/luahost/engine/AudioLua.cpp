// Audio for scripts: clips (assets), sources and listeners.

#include <optional>

#include "engine/audio/AudioSystem.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/UiHandles.h"

namespace luahost {
namespace {

using engine::AudioSource;

// Gives scripts sound clips as values and audio sources and listeners as components. A clip
// crosses into Lua wrapped in LuaAudioClip, and the source's clip property and PlayOneShot unwrap
// it again. ClipValue turns a null clip into nil, so the wrappers it makes hold a real clip.
std::optional<LuaAudioClip> ClipValue(const engine::AudioClipPtr& clip) {
    return clip ? std::optional<LuaAudioClip>(LuaAudioClip{clip}) : std::nullopt;
}

}  // namespace

void BindAudio(lua_State* L) {
    // These getters dereference the clip without a check, so code that makes a LuaAudioClip must
    // put a non-null clip in it. The samples count is per channel: two seconds of stereo at 44100
    // Hz give 88200, not 176400.
    ClassBinder<LuaAudioClip>(L, "AudioClip")
        .Doc("A loaded sound.")
        .Property("name", [](LuaAudioClip& c) { return c.clip->name; })
        .Doc("The clip's name (its asset name).")
        .Property("length", [](LuaAudioClip& c) { return c.clip->length(); })
        .Doc("Its length in seconds.")
        .Property("channels", [](LuaAudioClip& c) { return c.clip->channels; })
        .Doc("Its number of channels.")
        .Property("frequency", [](LuaAudioClip& c) { return c.clip->frequency; })
        .Doc("Its sample rate in Hz.")
        .Property("samples", [](LuaAudioClip& c) { return static_cast<double>(c.clip->frames()); })
        .Doc("Its length in samples per channel.");

    // Component must be bound before this, as it is the base. Assigning nil to the clip property
    // arrives as an empty optional and clears the source's clip; reading it then gives nil.
    ClassBinder<AudioSource>(L, "AudioSource")
        .Doc("Plays a clip on an object: music, loops and one-shot effects.")
        .Base<engine::Component>()
        .Property(
            "clip", [](AudioSource& s) { return ClipValue(s.clip); },
            [](AudioSource& s, std::optional<LuaAudioClip> c) { s.clip = c ? c->clip : nullptr; })
        .Doc("The clip that Play plays.")
        .Property("isPlaying", [](AudioSource& s) { return s.isPlaying(); })
        .Doc("True while the clip plays (not when paused).")
        .Method("Play", [](AudioSource& s) { s.Play(); })
        .Doc("Plays the clip from its start.")
        .Method("Stop", [](AudioSource& s) { s.Stop(); })
        .Doc("Stops the clip.")
        .Method("Pause", [](AudioSource& s) { s.Pause(); })
        .Doc("Pauses the clip where it is.")
        .Method("UnPause", [](AudioSource& s) { s.UnPause(); })
        .Doc("Goes on with a paused clip.")
        .Method("PlayOneShot",
                [](AudioSource& s, const LuaAudioClip& c, std::optional<float> scale) {
                    // The clip comes from the argument, so the source's own clip property is
                    // neither read nor changed.
                    s.PlayOneShot(c.clip, scale.value_or(1));
                })
        .Doc("Plays a clip once over whatever plays, at a volume scale (1 when left out).");
    ClassBinder<engine::AudioListener>(L, "AudioListener")
        .Doc("Where the sound is heard from (one per scene, usually on the camera).")
        .Base<engine::Component>();
}

}  // namespace luahost
