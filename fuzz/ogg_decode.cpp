// An Ogg Vorbis sound as found in a bundle or the built-in resources. libvorbis itself is
// not instrumented; this reaches our reading callbacks, the limits and the clip built.
#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = engine::DecodeOgg({data, size}, "fuzz.ogg");
    if (!clip.ok()) {
        return 0;
    }
    const engine::AudioClip& c = *clip.value();
    if (c.channels < 1 || c.channels > 8 || c.samples.empty() || c.samples.size() % c.channels ||
        static_cast<int64_t>(c.samples.size()) > engine::kMaxClipSamples) {
        __builtin_trap();
    }
    return 0;
}
