/*
 * Encodes through OpenSSL and decodes with a lookup table, packing four 6-bit values into 24 bits
 * and splitting those into three bytes. The table is built at compile time and never changes, so
 * calls share no mutable state. Decode stops at the first fault and returns no partial bytes.
 */
#include "engine/crypto/Base64.h"

#include <openssl/evp.h>

#include <array>

namespace engine {
namespace {

// Both markers are negative, so they cannot be mistaken for the values 0 to 63.
constexpr int kInvalid = -1;
constexpr int kPad = -2;

constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (int& entry : table) {
        entry = kInvalid;
    }
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    table['='] = kPad;
    return table;
}

constexpr std::array<int, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
    // Rounds up to whole groups: 4 bytes give 4 * (6 / 3) = 8 characters.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) {
        return text;
    }
    // EVP_EncodeBlock also writes a terminating zero, which lands on the string's own terminator
    // and is not counted in the result.
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(written));
    return text;
}

Outcome<std::string> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return Outcome<std::string>::Fail("Base64: length " + std::to_string(text.size()) +
                                          " is not a multiple of 4");
    }
    // Counts two at most, so "A===" fails at offset 1, where '=' lies outside the padding.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int sextet = kDecodeTable[static_cast<unsigned char>(text[i])];
        bool inPadding = i >= text.size() - padding;
        if (sextet == kInvalid || (sextet == kPad) != inPadding) {
            return Outcome<std::string>::Fail("Base64: invalid character at offset " +
                                              std::to_string(i));
        }
        // Padding adds zero bits to keep the group at 24: "TQ==" gives 19 and 16, hence the bytes
        // 0x4d, 0, 0.
        group = (group << 6) | static_cast<uint32_t>(sextet < 0 ? 0 : sextet);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<char>((group >> 16) & 0xff));
            bytes.push_back(static_cast<char>((group >> 8) & 0xff));
            bytes.push_back(static_cast<char>(group & 0xff));
            group = 0;
        }
    }
    // Drops the zero bytes that padding produced, leaving just 0x4d in that example.
    bytes.resize(bytes.size() - padding);
    return Outcome<std::string>::Ok(std::move(bytes));
}

}  // namespace engine
