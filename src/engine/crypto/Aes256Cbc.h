#pragma once
// AES in CBC mode with PKCS#7 padding (OpenSSL EVP). The key length picks the variant as
// the game service's cipher does: 32 bytes AES-256, 24 AES-192, 16 AES-128; any other
// length is an error. The IV is always 16 bytes.

#include <string>
#include <string_view>

#include "engine/core/Outcome.h"

namespace engine {

class Aes256Cbc {
public:
    static Outcome<std::string> Encrypt(std::string_view plain, std::string_view key,
                                        std::string_view iv);
    // Fails on a wrong key or IV length, a cipher text that is not whole blocks, or bad
    // padding (which is also what a wrong key usually gives).
    static Outcome<std::string> Decrypt(std::string_view cipher, std::string_view key,
                                        std::string_view iv);
};

}  // namespace engine
