#pragma once
// Small checks of generated text for tests (std::regex warns under the sanitizer build and
// is slow to compile for what these need).

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace testsupport {

// `length` lower-case hexadecimal digits and nothing else.
inline bool IsLowerHex(std::string_view text, size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Starts with `prefix` and is cut into exactly `fields` parts by `separator`.
inline bool HasFields(std::string_view text, std::string_view prefix, char separator,
                      size_t fields) {
    return text.substr(0, prefix.size()) == prefix &&
           static_cast<size_t>(std::count(text.begin(), text.end(), separator)) + 1 == fields;
}

}  // namespace testsupport
