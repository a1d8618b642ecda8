// Order keys of the module list: always increasing along it, and cheap to
// keep so wherever modules are inserted.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "librarian/list_order.h"

namespace tvr_test {
namespace {

class ListOrderTest : public ::testing::Test {
protected:
    ListOrderTest() : budget_(uint64_t{1} << 30), list_(budget_) {}

    // Inserts an entry after `after` (entries.end(): at the head).
    tvr::EntryRef InsertAfter(tvr::EntryRef after) {
        tvr::EntryList& e = list_.entries;
        tvr::EntryRef before = after == e.end() ? e.begin() : std::next(after);
        tvr::EntryRef added = e.insert(before, tvr::LibraryEntry{});
        tvr::GiveOrderKey(list_, added);
        return added;
    }
    // Whether the keys grow strictly along the whole list.
    bool KeysIncrease() const {
        uint64_t last = 0;
        for (const tvr::LibraryEntry& e : list_.entries) {
            if (e.order <= last) return false;
            last = e.order;
        }
        return true;
    }

    host::HeapBudget budget_;
    tvr::ModuleList list_;
};

// n files inserted one after another before one module (-i with many files):
// the keys rewritten grow as n log n, not as n squared.
TEST_F(ListOrderTest, ManyInsertionsAtOnePointRewriteFewKeys) {
    const size_t n = 1 << 16;
    tvr::EntryRef point = InsertAfter(list_.entries.end());
    InsertAfter(point);  // the module the files go before
    for (size_t i = 0; i < n; ++i) point = InsertAfter(point);
    EXPECT_TRUE(KeysIncrease());
    EXPECT_LE(list_.keys_rewritten, 2 * n * static_cast<size_t>(std::log2(n)));
}

// Insertions at the head, the tail and random places keep the order, with
// the same bound on rewritten keys.
TEST_F(ListOrderTest, InsertionsAnywhereKeepTheOrder) {
    const size_t n = 1 << 14;
    std::mt19937 random(12);
    std::vector<tvr::EntryRef> refs;
    for (size_t i = 0; i < n; ++i) {
        tvr::EntryRef after;
        switch (random() % 4) {
        case 0: after = list_.entries.end(); break;  // the head
        case 1: after = list_.entries.empty() ? list_.entries.end() : std::prev(list_.entries.end()); break;
        default: after = refs.empty() ? list_.entries.end() : refs[random() % refs.size()]; break;
        }
        refs.push_back(InsertAfter(after));
    }
    EXPECT_EQ(list_.entries.size(), n);
    EXPECT_TRUE(KeysIncrease());
    EXPECT_LE(list_.keys_rewritten, 2 * n * static_cast<size_t>(std::log2(n)));
}

}  // namespace
}  // namespace tvr_test
