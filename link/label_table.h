// The linker's label table: labels kept where they were made, found by name
// through an open-addressing index, and listed in name order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/heap_budget.h"
#include "objfmt/link_item.h"

namespace tvk {

struct CommonBlock;

inline constexpr uint8_t kLabelDefined = 1, kLabelMultiply = 2;

// A public symbol, or the start address (whose name is empty).
struct Label {
    std::string name;
    uint8_t flags = 0;
    int module = -1;
    CommonBlock* block = nullptr;
    uint16_t value = 0;
    objfmt::AddressType type = objfmt::AddressType::Absolute;
    uint64_t key = 0;  // LabelKey of the name
    bool defined() const { return flags & kLabelDefined; }
};

// A label name of up to 7 characters as one number: the characters from the
// highest byte down, zero after the last, then the length in the lowest byte.
// Numbers sort as the names do (as unsigned bytes, a name before the longer
// names it begins), so sorting by key is sorting by name.
constexpr uint64_t LabelKey(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < 7; ++i) key = (key << 8) | (i < name.size() ? uint8_t(name[i]) : 0u);
    return (key << 8) | uint8_t(name.size());
}

class LabelTable {
public:
    explicit LabelTable(host::HeapBudget& heap) : heap_(heap) {}

    // The label of a name; nullptr when there is none. Names of labels are at
    // most 7 characters long, so a longer name finds none.
    Label* Find(std::string_view name) const;
    // The label of a name (at most 7 characters), created undefined when missing;
    // `created` says which. Its record, its index slot and its place in the list
    // are charged to the budget.
    Label& FindOrCreate(std::string_view name, bool& created);
    // Puts the list in name order. Called once, after the last label is made.
    void SortByName();
    // Every label: in name order after SortByName, in the order made before.
    const std::vector<Label*>& List() const { return list_; }
    bool empty() const { return list_.empty(); }

private:
    // The slot of a key: its label's, or the empty one where it would go.
    size_t SlotOf(uint64_t key) const;
    // Doubles the index (charging the new slots first) and puts every label in it again.
    void Grow();

    host::HeapBudget& heap_;
    std::deque<Label> store_;     // every label, never moved
    std::vector<Label*> slots_;   // the index: a power of two long, at most half full
    std::vector<Label*> list_;    // every label, in the order made or in name order
};

}  // namespace tvk
