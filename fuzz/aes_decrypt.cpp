// Cipher text, key and IV as a reply or a script could hand them to Decrypt. The input is
// one byte giving the key length, the key, a 16-byte IV, then the cipher text.
#include <algorithm>

#include "FuzzSupport.h"
#include "engine/crypto/Aes256Cbc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view rest = fuzz::Text(data + 1, size - 1);
    size_t keyLength = std::min<size_t>(data[0] % 40, rest.size());
    std::string key(rest.substr(0, keyLength));
    rest.remove_prefix(keyLength);
    std::string iv(rest.substr(0, 16));
    rest.remove_prefix(iv.size());
    std::string cipher(rest);
    auto plain = engine::Aes256Cbc::Decrypt(cipher, key, iv);
    if (plain.ok()) {
        // CBC is deterministic: what decrypts encrypts back to the same cipher text.
        auto again = engine::Aes256Cbc::Encrypt(plain.value(), key, iv);
        if (!again.ok() || again.value() != cipher) {
            __builtin_trap();
        }
    }
    return 0;
}
