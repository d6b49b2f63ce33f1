#pragma once
// Counts the program's heap allocations, so a benchmark can show what a frame or a pass
// allocates. It replaces the global operator new and delete: include it in exactly one
// source file of a benchmark binary.

#include <cstddef>
#include <cstdlib>
#include <new>

inline size_t g_allocations = 0;
inline size_t g_allocated_bytes = 0;

// Out of line, so GCC does not pair the malloc inside with each delete and warn.
__attribute__((noinline)) void* operator new(size_t size) {
    g_allocated_bytes += size;
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
