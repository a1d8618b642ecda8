// The heap budget bounds what the linker really takes from the heap: every
// allocation of this test program is counted, at the size the allocator hands
// out plus its header, and a run's peak may pass its budget by a small constant
// only. (It replaces the global operator new to count, so it is a program of its own.)

#include <cstdlib>

#include "link/linker.h"
#include "link_test_support.h"

#include "tests/unit/counting_heap.h"

namespace tvk_test {
namespace {

constexpr uint64_t kBudget = uint64_t{16} << 20;
constexpr uint64_t kSlack = uint64_t{1} << 20;  // the small constant: fixed buffers, console text

class LinkMemoryBound : public LinkerTest {};

// A library of 100,000 modules, each defining one label and naming the next, so
// that one search links them one after the other: modules, labels and the
// library's linked positions grow until the budget is spent.
TEST_F(LinkMemoryBound, AManyModuleLinkStaysWithinTheBudget) {
    constexpr int kCount = 100000;
    RelBuilder main;
    main.Module("MAIN", 1).Bytes({0x60});
    main.w.NameItem(LinkItemCode::EntrySymbol, "L0", 6);
    main.End();
    WriteFile("main.rel", main.File());
    RelBuilder lib;
    for (int i = 0; i < kCount; ++i) {
        lib.Module("M" + std::to_string(i), 1).Entry("L" + std::to_string(i), AddressType::CodeRelative, 0);
        lib.w.NameItem(LinkItemCode::EntrySymbol, "L" + std::to_string(i + 1), 6);
        lib.Bytes({0xEA}).End();
    }
    WriteFile("big.rel", lib.File());
    uint64_t before = counting_heap::Live();
    counting_heap::ResetPeak();
    int status = link("main -l big -nh -ns", kBudget);
    uint64_t peak = counting_heap::Peak() - before;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, crlf("\nError 1 -- ** Out of Memory **\a\n"));
    EXPECT_LE(peak, kBudget + kSlack);
}

}  // namespace
}  // namespace tvk_test
