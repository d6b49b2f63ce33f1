/*
 * Converts between bytes and text by packing three bytes, or four 6-bit values, into one 24-bit
 * group. The alphabet string drives both directions, since the decode table is built from it at
 * compile time.
 */
#include "engine/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace engine {
namespace {

constexpr int kInvalid = -1;
constexpr int kPad = -2;
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte value to its 6-bit value, or to a negative marker, so Decode needs one lookup per
// character and can test the sign.
constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (int& entry : table) {
        entry = kInvalid;
    }
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    table['='] = kPad;
    return table;
}

constexpr std::array<int, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::string_view bytes) {
    std::string text;
    text.reserve(4 * ((bytes.size() + 2) / 3));
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended into the
    // rest of the group.
    auto byte = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        text.push_back(kAlphabet[group >> 18]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(kAlphabet[(group >> 6) & 63]);
        text.push_back(kAlphabet[group & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero: "M" (0x4D) gives the
        // group 0x4D0000, values 19 and 16, and so "TQ==".
        uint32_t group = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        text.push_back(kAlphabet[group >> 18]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

Outcome<std::string> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return Outcome<std::string>::Fail("Base64: length " + std::to_string(text.size()) +
                                          " is not a multiple of 4");
    }
    // At most two trailing '=' count as padding; in "====" the first one lies outside it and is
    // refused at offset 0.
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
        // Refuses both '=' before the padding and characters outside the alphabet.
        if (sextet == kInvalid || (sextet == kPad) != inPadding) {
            return Outcome<std::string>::Fail("Base64: invalid character at offset " +
                                              std::to_string(i));
        }
        group = (group << 6) | static_cast<uint32_t>(sextet < 0 ? 0 : sextet);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<char>((group >> 16) & 0xff));
            bytes.push_back(static_cast<char>((group >> 8) & 0xff));
            bytes.push_back(static_cast<char>(group & 0xff));
            group = 0;
        }
    }
    // Padding was decoded as zero bits, so its bytes come off here: "TQ==" yields 4D 00 00 and
    // keeps 4D.
    bytes.resize(bytes.size() - padding);
    return Outcome<std::string>::Ok(std::move(bytes));
}

}  // namespace engine
