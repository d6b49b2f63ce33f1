#pragma once
// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files, so a
// test can serve HTTPS that no trusted authority vouches for.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <string>

namespace engine::testing {

// True when both files were written.
inline bool WriteSelfSignedCertificate(const std::string& certificate_file,
                                       const std::string& key_file) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key && certificate;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        ok = X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* out = std::fopen(certificate_file.c_str(), "w");
        ok = out && PEM_write_X509(out, certificate) == 1;
        if (out) {
            ok = std::fclose(out) == 0 && ok;
        }
    }
    if (ok) {
        FILE* out = std::fopen(key_file.c_str(), "w");
        ok = out && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (out) {
            ok = std::fclose(out) == 0 && ok;
        }
    }
    X509_free(certificate);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace engine::testing
