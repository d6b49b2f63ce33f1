#pragma once
// Replaces the global operator new of the benchmark that includes it (include it in one
// file of that benchmark only), counting every allocation and its bytes, so a benchmark
// can report what a frame or a call allocates. Single-threaded counts: read them around
// work on the main thread.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

struct AllocationCount {
    size_t allocations = 0;
    size_t bytes = 0;
};

inline AllocationCount g_allocated;

// What was allocated since `before`.
inline AllocationCount AllocatedSince(const AllocationCount& before) {
    return {g_allocated.allocations - before.allocations, g_allocated.bytes - before.bytes};
}

}  // namespace bench

// Out of line, so GCC does not pair the malloc inside with each delete and warn.
__attribute__((noinline)) void* operator new(size_t size) {
    bench::g_allocated.bytes += size;
    ++bench::g_allocated.allocations;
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
