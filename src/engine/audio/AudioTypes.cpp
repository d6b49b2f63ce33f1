/*
 * Gives the rolloff settings, the source and the listener the names under which a type registry
 * knows them. The overload without arguments fills the shared TypeRegistry::Instance(); the other
 * fills whichever registry it is handed.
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
    // The other members are bound directly, but volume goes through its getter and setter, so a
    // value written by reflection runs SetVolume.
    Reflect<AudioSource>("AudioSource", r)
        .Field("loop", &AudioSource::loop)
        .Doc("Plays the clip again when it ends.")
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Doc("Starts the clip when the object starts.")
        .Field("mute", &AudioSource::mute)
        .Doc("Silences it (it keeps playing).")
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Doc("0 plain stereo, 1 fully placed in the world.")
        .Field("rolloff", &AudioSource::rolloff)
        .Doc("How the volume falls off with distance (minDistance, maxDistance).")
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Doc("The volume, 0 to 1.");
    Reflect<AudioListener>("AudioListener", r);
}

}  // namespace engine
