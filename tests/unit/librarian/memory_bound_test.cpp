// The librarian's heap stays within its budget plus a small constant: every
// structure that grows with the input is counted at its real size. This test
// binary counts every block the program's allocations take from the heap
// (tests/unit/counting_heap.h).
#include <cstdio>

#include "tests/unit/counting_heap.h"
#include "librarian_fixture.h"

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
        const int64_t before = static_cast<int64_t>(counting_heap::Live());
        counting_heap::ResetPeak();
        RunResult r = tvr({"lib", "-a", "many", "-i", "N25000", "many"}, limit);
        const int64_t used = static_cast<int64_t>(counting_heap::Peak()) - before;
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
