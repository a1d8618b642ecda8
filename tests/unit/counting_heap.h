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

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    counting_heap::Count(p);
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    counting_heap::Uncount(p);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
