#pragma once
// Whole-tree snapshots and signing keys for the content tests.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "content/ContentFiles.h"
#include "content/ContentOrigin.h"
#include "support/TempDir.h"

namespace content::testing {

using testsupport::TempDir;

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(WriteFileText(path, text).ok());
}

// Every file under `root` (relative path -> contents); empty when root is missing. The
// marker an install leaves beside files.txt is not content and is left out (the tests of
// ContentOrigin and of each install check it).
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root)) {
        return files;
    }
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            auto bytes = ReadFileBytes(item.path()).value();
            const std::string path = item.path().lexically_relative(root).generic_string();
            if (path != kContentOriginName) {
                files[path] = std::string(bytes.begin(), bytes.end());
            }
        }
    }
    return files;
}

// A fresh Ed25519 signing key, as PEM text.
inline std::string NewPrivateKeyPem() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

}  // namespace content::testing
