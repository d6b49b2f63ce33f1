/*
 * Describes the audio types to the type registry by field name, so that generic code can read and
 * set their values.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

void RegisterAudioTypes() {
    RegisterAudioTypes(TypeRegistry::Instance());
}

void RegisterAudioTypes(TypeRegistry& r) {
    ReflectStruct<Rolloff>("Rolloff", r)
        .Field("minDistance", &Rolloff::minDistance)
        .Field("maxDistance", &Rolloff::maxDistance);
    // The volume goes through its getter and SetVolume, since the field is private and a new value
    // must also reach a playing voice.
    Reflect<AudioSource>("AudioSource", r)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("rolloff", &AudioSource::rolloff)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
    Reflect<AudioListener>("AudioListener", r);
}

}  // namespace engine
