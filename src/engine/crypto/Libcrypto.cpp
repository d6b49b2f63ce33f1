/*
 * Fills one table of libcrypto function pointers on the first call and hands the same table to
 * later callers. The browser build takes the addresses of the linked functions; other builds look
 * each one up by name in the shared library.
 */
#include "engine/crypto/Libcrypto.h"

#include <openssl/opensslv.h>

#ifndef __EMSCRIPTEN__
#include "engine/core/SharedLibrary.h"
#endif

namespace engine {

const LibcryptoApi& Libcrypto() {
    static const LibcryptoApi api = [] {
        LibcryptoApi a;
#ifdef __EMSCRIPTEN__
#define LUAGAME_LIBCRYPTO_BIND(name) a.name = &::name;
        LUAGAME_LIBCRYPTO_FUNCTIONS(LUAGAME_LIBCRYPTO_BIND)
#undef LUAGAME_LIBCRYPTO_BIND
#else
        // The same major version as the headers this was compiled against.
        std::string soname = "libcrypto.so.";
        // A major version of 3 gives "libcrypto.so.3".
        soname += std::to_string(OPENSSL_VERSION_MAJOR);
        SharedLibrary library(soname.c_str(), soname);
        if (!library.opened()) {
            a.error = library.error();
            return a;
        }
#define LUAGAME_LIBCRYPTO_BIND(name) library.Bind(a.name, #name);
        LUAGAME_LIBCRYPTO_FUNCTIONS(LUAGAME_LIBCRYPTO_BIND)
#undef LUAGAME_LIBCRYPTO_BIND
        a.error = library.error();
        // A partly bound table is replaced by one whose pointers are all null, so an empty error
        // means every function can be called.
        if (!a.error.empty()) {
            LibcryptoApi missing;
            missing.error = a.error;
            return missing;
        }
#endif
        return a;
    }();
    return api;
}

}  // namespace engine
