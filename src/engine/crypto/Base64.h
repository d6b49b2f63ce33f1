#pragma once
// Standard Base64 ("+", "/", "=" padding), no line breaks. Decoding is strict: the text
// must be whole groups of four alphabet characters with padding only at the end.

#include <string>
#include <string_view>

#include "engine/core/Outcome.h"

namespace engine {

class Base64 {
public:
    static std::string Encode(std::string_view bytes);
    // The decoded bytes, or an error naming the first fault in the text.
    static Outcome<std::string> Decode(std::string_view text);
};

}  // namespace engine
