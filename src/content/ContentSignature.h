#pragma once
// Ed25519 signature of "files.txt", kept beside it as "files.txt.sig": the raw 64-byte
// signature of the manifest's exact bytes. The public key is a setting written as the
// standard base64 of its raw 32 bytes (44 characters, e.g. what
// `openssl pkey -pubout -outform DER | tail -c 32 | base64` prints for the signing key).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentResult.h"

namespace content {

enum class SignatureCheck {
    Valid,
    NoPublicKey,       // the setting is empty: updates are refused
    BadPublicKey,      // the setting is not base64 of 32 bytes
    MissingSignature,  // no "files.txt.sig"
    Invalid,           // wrong length, other key or changed manifest
};

const char* SignatureCheckText(SignatureCheck check);

SignatureCheck VerifyManifestSignature(std::span<const uint8_t> manifest,
                                       const std::optional<std::vector<uint8_t>>& signature,
                                       std::string_view publicKeyBase64);

// Signs with an Ed25519 private key in PEM form (`openssl genpkey -algorithm ed25519`).
engine::Outcome<std::vector<uint8_t>> SignManifest(std::span<const uint8_t> manifest,
                                                   std::string_view privateKeyPem);
// The setting's text for the public half of a PEM private key.
engine::Outcome<std::string> PublicKeyBase64(std::string_view privateKeyPem);

}  // namespace content
