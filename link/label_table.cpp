#include "link/label_table.h"

#include <algorithm>

namespace tvk {
namespace {

constexpr size_t kFirstSlots = 1024;

// What one label's record takes in the store (a share of its blocks included).
constexpr uint64_t kRecordCost = sizeof(Label) + 16;

// The index slot where a key's probe starts: a multiplicative hash of the key.
size_t HomeSlot(uint64_t key, size_t slots) {
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

}  // namespace

// Probes linearly from the key's home slot to its label or the first empty slot.
size_t LabelTable::SlotOf(uint64_t key) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = HomeSlot(key, slots_.size());; i = (i + 1) & mask)
        if (!slots_[i] || slots_[i]->key == key) return i;
}

// Looks the name up in the index.
Label* LabelTable::Find(std::string_view name) const {
    if (slots_.empty() || name.size() > objfmt::kMaxNameLength) return nullptr;
    return slots_[SlotOf(LabelKey(name))];
}

// Finds the label or makes it: its record, its slot, its entry in the list.
Label& LabelTable::FindOrCreate(std::string_view name, bool& created) {
    created = false;
    if (2 * (list_.size() + 1) > slots_.size()) Grow();  // first, so that the slot found stays the label's
    const uint64_t key = LabelKey(name);
    const size_t slot = SlotOf(key);
    if (slots_[slot]) return *slots_[slot];
    if (list_.size() == list_.capacity()) {
        size_t old_capacity = list_.capacity(), capacity = old_capacity ? 2 * old_capacity : kFirstSlots;
        heap_.ChargeHeap(host::HeapBlockCost(capacity * sizeof(Label*)));
        list_.reserve(capacity);
        if (old_capacity) heap_.Give(host::HeapBlockCost(old_capacity * sizeof(Label*)));
    }
    heap_.ChargeHeap(kRecordCost);
    Label& label = store_.emplace_back();
    label.name = std::string(name);
    label.key = key;
    slots_[slot] = &label;
    list_.push_back(&label);
    created = true;
    return label;
}

// Sorts the list by key, which is by name.
void LabelTable::SortByName() {
    std::sort(list_.begin(), list_.end(), [](const Label* a, const Label* b) { return a->key < b->key; });
}

// A new index twice as large, filled from the list.
void LabelTable::Grow() {
    size_t size = slots_.empty() ? kFirstSlots : 2 * slots_.size();
    heap_.ChargeHeap(host::HeapBlockCost(size * sizeof(Label*)));
    uint64_t old_cost = slots_.empty() ? 0 : host::HeapBlockCost(slots_.size() * sizeof(Label*));
    std::vector<Label*> slots(size, nullptr);
    slots_.swap(slots);
    for (Label* label : list_) slots_[SlotOf(label->key)] = label;
    slots = {};
    heap_.Give(old_cost);
}

}  // namespace tvk
