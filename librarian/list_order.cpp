#include "librarian/list_order.h"

#include <cmath>

namespace tvr {
namespace {

// Keys lie in 1 .. kKeySpace - 1; 0 stands for the place before the head and
// kKeySpace for the place after the tail.
constexpr unsigned kKeyBits = 62;
constexpr uint64_t kKeySpace = uint64_t{1} << kKeyBits;
// Room left after the last entry when one is appended.
constexpr uint64_t kAppendGap = uint64_t{1} << 32;
// A stretch of 2^i keys is sparse enough when it holds fewer than
// (2 / kDensityBase)^i entries; between 1 and 2, a smaller base leaves more
// room in each stretch and rewrites more keys at a time.
constexpr double kDensityBase = 1.3;

// The key of the entry before `e`, or 0 at the head.
uint64_t KeyBefore(const EntryList& entries, EntryRef e) {
    return e == entries.begin() ? 0 : std::prev(e)->order;
}

// The key of the entry after `e`, or kKeySpace at the tail.
uint64_t KeyAfter(const EntryList& entries, EntryRef e) {
    EntryRef next = std::next(e);
    return next == entries.end() ? kKeySpace : next->order;
}

// Spreads fresh keys evenly over the stretch of `size` keys from `start`,
// for the `count` entries from `first` on.
void RewriteKeys(ModuleList& list, EntryRef first, uint64_t count, uint64_t start, uint64_t size) {
    uint64_t step = size / (count + 1);
    uint64_t key = start;
    for (uint64_t i = 0; i < count; ++i, ++first) first->order = key += step;
    list.keys_rewritten += count;
}

// Gives fresh keys to the smallest aligned stretch around `added` that is
// sparse enough to hold its entries with room between them.
void Relabel(ModuleList& list, EntryRef added) {
    EntryList& entries = list.entries;
    // The entry takes the key before it for the search; it is rewritten anyway.
    uint64_t base = KeyBefore(entries, added);
    added->order = base;
    EntryRef first = added, last = added;  // the entries within the stretch
    uint64_t count = 1;
    double limit = 1.0;
    for (unsigned bits = 1; bits <= kKeyBits; ++bits) {
        uint64_t size = uint64_t{1} << bits;
        uint64_t start = base & ~(size - 1);
        uint64_t end = start + size;  // one past the stretch
        while (first != entries.begin() && std::prev(first)->order >= start) {
            --first;
            ++count;
        }
        while (std::next(last) != entries.end() && std::next(last)->order < end) {
            ++last;
            ++count;
        }
        limit *= 2.0 / kDensityBase;
        // The whole key space is used when no stretch is sparse enough.
        if ((static_cast<double>(count) < limit && count + 1 < size) || bits == kKeyBits) {
            RewriteKeys(list, first, count, start, size);
            return;
        }
    }
}

}  // namespace

void GiveOrderKey(ModuleList& list, EntryRef added) {
    uint64_t low = KeyBefore(list.entries, added);
    uint64_t high = KeyAfter(list.entries, added);
    if (high == kKeySpace && high - low > kAppendGap) {
        added->order = low + kAppendGap;
    } else if (high - low >= 2) {
        added->order = low + (high - low) / 2;
    } else {
        Relabel(list, added);
    }
}

}  // namespace tvr
