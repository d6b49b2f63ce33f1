/*
 * Makes random 16-byte identifiers and writes them as plain hex, dashed hex or a reordered byte
 * array. All three forms read the same stored bytes, which are kept in the order the text shows.
 */
#include "engine/crypto/Guid.h"

#include "engine/crypto/Libcrypto.h"

#include <random>

namespace engine {

Guid Guid::NewGuid() {
    Guid guid;
    const LibcryptoApi& crypto = Libcrypto();
    if (!crypto.RAND_bytes ||
        crypto.RAND_bytes(guid.bytes_.data(), static_cast<int>(guid.bytes_.size())) != 1) {
        // Without OpenSSL's generator (very unlikely) the OS source still gives a usable
        // identifier.
        std::random_device device;
        for (uint8_t& byte : guid.bytes_) {
            byte = static_cast<uint8_t>(device());
        }
    }
    // Sets the version 4 and variant bits of a random UUID, leaving the other 122 bits random:
    // 0xff becomes 0x4f here and 0xbf in byte 8.
    guid.bytes_[6] = static_cast<uint8_t>((guid.bytes_[6] & 0x0f) | 0x40);
    guid.bytes_[8] = static_cast<uint8_t>((guid.bytes_[8] & 0x3f) | 0x80);
    return guid;
}

std::string Guid::ToHex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t byte : bytes_) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0f]);
    }
    return text;
}

std::string Guid::ToString() const {
    std::string hex = ToHex();
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20);
}

// The first three fields come out little-endian, so a leading 00 11 22 33 becomes 33 22 11 00; the
// last eight bytes keep their order.
std::array<uint8_t, 16> Guid::ToByteArray() const {
    std::array<uint8_t, 16> out = bytes_;
    auto reverse = [&](size_t from, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            out[from + i] = bytes_[from + length - 1 - i];
        }
    };
    reverse(0, 4);
    reverse(4, 2);
    reverse(6, 2);
    return out;
}

}  // namespace engine
