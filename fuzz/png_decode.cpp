// A PNG image as found in a bundle or the built-in resources. An accepted image has
// exactly width * height RGBA pixels within the size limit.
#include "FuzzSupport.h"
#include "engine/bundle/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto texture = engine::DecodePng({data, size}, "fuzz.png");
    if (!texture.ok()) {
        return 0;
    }
    const engine::Texture& t = *texture.value();
    if (t.width < 1 || t.height < 1 || t.width > engine::kMaxTextureSide ||
        t.height > engine::kMaxTextureSide ||
        t.rgba.size() != static_cast<size_t>(t.width) * t.height * 4) {
        __builtin_trap();
    }
    return 0;
}
