#pragma once
// Small text helpers shared across the host.

#include <string>
#include <string_view>

namespace engine {

// `text` with 'A'..'Z' turned to 'a'..'z'; every other byte as it stands, whatever the
// locale (names and keys are ASCII, UTF-8 bytes pass through).
inline std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace engine
