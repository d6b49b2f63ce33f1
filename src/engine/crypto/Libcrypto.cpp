#include "engine/crypto/Libcrypto.h"

#include <openssl/opensslv.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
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
        soname += std::to_string(OPENSSL_VERSION_MAJOR);
        void* library = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            a.error = "cannot load ";
            a.error += soname;
            a.error += ": ";
            a.error += why ? why : "unknown error";
            return a;
        }
#define LUAGAME_LIBCRYPTO_BIND(name)                                       \
    a.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    if (!a.name && a.error.empty()) {                                      \
        a.error = soname;                                                  \
        a.error += " has no " #name;                                       \
    }
        LUAGAME_LIBCRYPTO_FUNCTIONS(LUAGAME_LIBCRYPTO_BIND)
#undef LUAGAME_LIBCRYPTO_BIND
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
