// The librarian's heap stays within its budget plus a small constant: every
// structure that grows with the input is counted at its real size. This test
// binary counts every block the program's allocations take from the heap.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "librarian_fixture.h"

// The replaced operators below hand out and take back malloc's blocks.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<int64_t> live_bytes{0};
std::atomic<int64_t> peak_bytes{0};

void Counted(void* p) {
    if (!p) return;
    int64_t now = live_bytes += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = peak_bytes;
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
}

void* Allocate(size_t n, size_t alignment = 0) {
    if (n == 0) n = 1;
    void* p = alignment ? std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment)
                        : std::malloc(n);
    Counted(p);
    return p;
}

void Free(void* p) {
    if (!p) return;
    live_bytes -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(size_t n, std::align_val_t a) {
    if (void* p = Allocate(n, static_cast<size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Free(p); }

namespace tvr_test {
namespace {

// What a run may use beyond its budget: the console's text, the names of the
// files and the messages.
constexpr int64_t kBeyondBudget = 256 << 10;

using MemoryBoundTest = LibrarianTest;

// Runs over a file of many modules, each named differently, with budgets too
// small and large enough: the heap never grows past the budget.
TEST_F(MemoryBoundTest, PeakHeapStaysWithinTheBudget) {
    Bytes many;
    const int count = 50000;
    for (int i = 0; i < count; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "N%05d", i);
        Bytes m = ModuleBytes(name, {static_cast<uint8_t>(i)});
        many.insert(many.end(), m.begin(), m.end());
    }
    many.push_back(0x9E);
    WriteFile("many.rel", many);
    for (uint64_t limit : {uint64_t{1} << 20, uint64_t{4} << 20, uint64_t{16} << 20,
                           uint64_t{64} << 20}) {
        std::filesystem::remove("lib.rel");
        int64_t before = live_bytes;
        peak_bytes = before;
        RunResult r = tvr({"lib", "-a", "many", "-i", "N25000", "many"}, limit);
        int64_t used = peak_bytes - before;
        EXPECT_LE(used, static_cast<int64_t>(limit) + kBeyondBudget) << "budget " << limit;
        if (limit == uint64_t{1} << 20) {
            EXPECT_EQ(r.err, "\r\nError 1 -- ** Out of Memory **\a\r\n");
        }
        if (limit == uint64_t{64} << 20) {
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
}

}  // namespace
}  // namespace tvr_test
