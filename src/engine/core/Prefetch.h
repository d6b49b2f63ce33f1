#pragma once
// Asks the CPU to start loading memory a pass will reach a few steps later. Passes over
// many scattered objects (a destroy batch, a frame's tasks) are bound by the wait for
// each object's cache lines; started ahead, those waits overlap instead of adding up.

#include <cstddef>

namespace engine {

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Every cache line of `bytes` bytes from `p`.
inline void PrefetchBytes(const void* p, size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (size_t off = 0; off < bytes; off += 64) {
        Prefetch(c + off);
    }
}

}  // namespace engine
