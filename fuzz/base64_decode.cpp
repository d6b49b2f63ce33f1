// Base64 text from service replies and scripts.
#include "FuzzSupport.h"
#include "engine/crypto/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    auto decoded = engine::Base64::Decode(text);
    // Whatever decodes must encode and decode to the same bytes again.
    if (decoded.ok()) {
        auto again = engine::Base64::Decode(engine::Base64::Encode(decoded.value()));
        if (!again.ok() || again.value() != decoded.value()) {
            __builtin_trap();
        }
    }
    auto round = engine::Base64::Decode(engine::Base64::Encode(text));
    if (!round.ok() || round.value() != text) {
        __builtin_trap();
    }
    return 0;
}
