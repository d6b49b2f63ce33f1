// A WAV sound as found in a bundle or the built-in resources. An accepted clip has whole
// frames, a sane format and no more samples than its data could hold.
#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = engine::DecodeWav({data, size}, "fuzz.wav");
    if (!clip.ok()) {
        return 0;
    }
    const engine::AudioClip& c = *clip.value();
    if (c.channels < 1 || c.channels > 8 || c.frequency < 1 || c.samples.size() % c.channels ||
        c.samples.size() > size) {
        __builtin_trap();
    }
    return 0;
}
