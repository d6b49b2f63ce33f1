#pragma once
// Counts the program's heap allocations, so a benchmark can show what a frame or a pass
// allocates: every form of operator new (plain, array, aligned), malloc, calloc, realloc
// and aligned_alloc (through glibc's own entry points), and, once CountLuaAllocations()
// has wrapped it, Lua's allocator. Include it in exactly one source file of a benchmark
// binary.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

inline std::atomic<size_t> g_allocations = 0;
inline std::atomic<size_t> g_allocated_bytes = 0;

// Called on every counted allocation when set, so a benchmark can tell where they come from.
inline std::atomic<void (*)(size_t)> g_allocation_probe{nullptr};

inline void CountAllocation(size_t size) {
    g_allocated_bytes += size;
    ++g_allocations;
    if (auto probe = g_allocation_probe.load(std::memory_order_relaxed)) {
        probe(size);
    }
}

extern "C" {
// Out of line, so GCC does not pair the calls inside with each free and warn.
__attribute__((noinline)) void* malloc(size_t size) noexcept {
    CountAllocation(size);
    return __libc_malloc(size);
}
__attribute__((noinline)) void* calloc(size_t n, size_t size) noexcept {
    CountAllocation(n * size);
    return __libc_calloc(n, size);
}
__attribute__((noinline)) void* realloc(void* p, size_t size) noexcept {
    CountAllocation(size);
    return __libc_realloc(p, size);
}
__attribute__((noinline)) void* aligned_alloc(size_t alignment, size_t size) noexcept {
    CountAllocation(size);
    return __libc_memalign(alignment, size);
}
__attribute__((noinline)) void* memalign(size_t alignment, size_t size) noexcept {
    CountAllocation(size);
    return __libc_memalign(alignment, size);
}
__attribute__((noinline)) int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    CountAllocation(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return 12;  // ENOMEM
    }
    *out = p;
    return 0;
}
__attribute__((noinline)) void free(void* p) noexcept {
    __libc_free(p);
}
}

namespace counting_detail {
__attribute__((noinline)) inline void* New(size_t size) {
    if (void* p = __libc_malloc(size ? size : 1)) {
        CountAllocation(size);
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) inline void* NewAligned(size_t size, std::align_val_t a) {
    if (void* p = __libc_memalign(static_cast<size_t>(a), size ? size : 1)) {
        CountAllocation(size);
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace counting_detail

void* operator new(size_t size) {
    return counting_detail::New(size);
}
void* operator new[](size_t size) {
    return counting_detail::New(size);
}
void* operator new(size_t size, std::align_val_t a) {
    return counting_detail::NewAligned(size, a);
}
void* operator new[](size_t size, std::align_val_t a) {
    return counting_detail::NewAligned(size, a);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    __libc_free(p);
}

// Lua's allocator wrapped (lua_setallocf) so that what the VM allocates is counted too:
// a new block, or a block grown. The benchmark sets it up where lua.h is included.
struct LuaAllocCount {
    void* (*inner)(void*, void*, size_t, size_t) = nullptr;
    void* innerData = nullptr;
};
inline LuaAllocCount g_lua_alloc;
inline void* CountingLuaAlloc(void*, void* p, size_t oldSize, size_t newSize) {
    if (newSize > 0 && (p == nullptr || newSize > oldSize)) {
        CountAllocation(newSize);
    }
    return g_lua_alloc.inner(g_lua_alloc.innerData, p, oldSize, newSize);
}
