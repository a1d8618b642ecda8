// The label table: found by name through its index, listed in the order of the
// names compared as unsigned bytes, and charged to the budget.
#include <algorithm>
#include <random>

#include "link/label_table.h"
#include "link_test_support.h"

namespace tvk_test {
namespace {

TEST(LabelTable, ListsInTheOrderOfTheNamesAsUnsignedBytes) {
    // Prefixes, bytes above 0x7F, NUL bytes and names of every length, then random ones.
    std::vector<std::string> names = {"A", "A0", "AB", "AB\x80", "AB\x7F", "B", "$MEMRY", "\xFF", "\x80", "",
                                      std::string("A\0", 2), std::string("A\0B", 3), "ZZZZZZZ", "ZZZZZZ"};
    std::mt19937 rng(24);
    for (int i = 0; i < 5000; ++i) {
        std::string name(rng() % 8, ' ');
        for (char& c : name) c = char(rng() % 4 == 0 ? rng() % 256 : 'A' + rng() % 3);
        names.push_back(name);
    }
    host::HeapBudget heap(host::HeapBudget::kDefaultLimit);
    tvk::LabelTable table(heap);
    std::vector<std::string> distinct;
    for (const std::string& name : names) {
        bool created = false;
        tvk::Label& label = table.FindOrCreate(name, created);
        EXPECT_EQ(label.name, name);
        EXPECT_EQ(created, std::find(distinct.begin(), distinct.end(), name) == distinct.end());
        if (created) distinct.push_back(name);
        EXPECT_EQ(table.Find(name), &label);
    }
    EXPECT_EQ(table.Find("NOTHERE"), nullptr);
    EXPECT_EQ(table.Find("LONGER_THAN_7"), nullptr);
    table.SortByName();
    std::sort(distinct.begin(), distinct.end());  // std::string compares as unsigned bytes
    ASSERT_EQ(table.List().size(), distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i) EXPECT_EQ(table.List()[i]->name, distinct[i]) << i;
    EXPECT_GE(heap.used(), distinct.size() * sizeof(tvk::Label));
}

}  // namespace
}  // namespace tvk_test
