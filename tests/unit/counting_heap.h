// Counts every allocation of a test program, at the size the allocator hands
// out plus its 8-byte header, by replacing the global operator new and delete.
// Include it in exactly one file of a program of its own (the replacement holds
// for the whole program).
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace counting_heap {

inline std::atomic<uint64_t> live{0}, peak{0};

// The bytes taken now; the peak is counted from the last ResetPeak.
inline uint64_t Live() { return live.load(); }
inline void ResetPeak() { peak = live.load(); }
inline uint64_t Peak() { return peak.load(); }

inline void Count(void* p) {
    if (!p) return;
    uint64_t now = live += malloc_usable_size(p) + 8;
    uint64_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

inline void Uncount(void* p) {
    if (p) live -= malloc_usable_size(p) + 8;
}

}  // namespace counting_heap

namespace counting_heap {

// A counted block of at least one byte, aligned as asked (0: malloc's own alignment).
inline void* Allocate(size_t n, size_t alignment = 0) {
    if (n == 0) n = 1;
    void* p = alignment ? std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment) : std::malloc(n);
    Count(p);
    return p;
}

inline void Free(void* p) noexcept {
    Uncount(p);
    std::free(p);
}

}  // namespace counting_heap

// Every form hands out and takes back malloc's blocks, so any delete may free any new's block.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    if (void* p = counting_heap::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counting_heap::Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counting_heap::Allocate(n); }
void* operator new(size_t n, std::align_val_t a) {
    if (void* p = counting_heap::Allocate(n, static_cast<size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { counting_heap::Free(p); }
void operator delete[](void* p) noexcept { counting_heap::Free(p); }
void operator delete(void* p, size_t) noexcept { counting_heap::Free(p); }
void operator delete[](void* p, size_t) noexcept { counting_heap::Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counting_heap::Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counting_heap::Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { counting_heap::Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { counting_heap::Free(p); }
