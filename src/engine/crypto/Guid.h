#pragma once
// Random version-4 GUIDs. The bytes are kept in text order; ToByteArray gives the
// platform's 16-byte form, whose first three groups are little-endian.

#include <array>
#include <cstdint>
#include <string>

namespace engine {

class Guid {
public:
    // A fresh random GUID (version 4, RFC 4122 variant) from OpenSSL's generator.
    static Guid NewGuid();

    // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case.
    std::string ToString() const;
    // The 32 lower-case hex digits without hyphens.
    std::string ToHex() const;
    // Bytes 0-3, 4-5 and 6-7 of the text order reversed, the last eight as they are.
    std::array<uint8_t, 16> ToByteArray() const;

    const std::array<uint8_t, 16>& TextOrderBytes() const { return bytes_; }

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace engine
