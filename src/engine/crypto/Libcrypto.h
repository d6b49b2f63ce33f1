#pragma once
// The libcrypto functions this program calls. The desktop binary loads libcrypto at the
// first hash, signature, cipher or random identifier, so a start that needs none maps none
// of it (with its thousands of relocations); the browser build links it in.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <string>

namespace engine {

#define LUAGAME_LIBCRYPTO_FUNCTIONS(X) \
    X(BIO_free)                        \
    X(BIO_new_mem_buf)                 \
    X(EVP_CIPHER_CTX_free)             \
    X(EVP_CIPHER_CTX_new)              \
    X(EVP_CipherFinal_ex)              \
    X(EVP_CipherInit_ex)               \
    X(EVP_CipherUpdate)                \
    X(EVP_DecodeBlock)                 \
    X(EVP_DigestFinal_ex)              \
    X(EVP_DigestInit_ex)               \
    X(EVP_DigestSign)                  \
    X(EVP_DigestSignInit)              \
    X(EVP_DigestUpdate)                \
    X(EVP_DigestVerify)                \
    X(EVP_DigestVerifyInit)            \
    X(EVP_MD_CTX_free)                 \
    X(EVP_MD_CTX_new)                  \
    X(EVP_PKEY_free)                   \
    X(EVP_PKEY_get_id)                 \
    X(EVP_PKEY_get_raw_public_key)     \
    X(EVP_PKEY_new_raw_public_key)     \
    X(EVP_aes_128_cbc)                 \
    X(EVP_aes_192_cbc)                 \
    X(EVP_aes_256_cbc)                 \
    X(EVP_md5)                         \
    X(PEM_read_bio_PrivateKey)         \
    X(RAND_bytes)

struct LibcryptoApi {
#define LUAGAME_LIBCRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    LUAGAME_LIBCRYPTO_FUNCTIONS(LUAGAME_LIBCRYPTO_MEMBER)
#undef LUAGAME_LIBCRYPTO_MEMBER
    std::string error;  // why libcrypto is missing; empty when every function is there
};

// Loaded once, at the first call, and never unloaded (safe from any thread). When it
// cannot be loaded every function is null and error says why.
const LibcryptoApi& Libcrypto();

}  // namespace engine
