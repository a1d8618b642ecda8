// The symbol table's name index: linear probing over slots of (hash, record),
// with deletion by shifting the following entries back.
#include "asm/symbols/name_index.h"

#include "asm/symbols/short_name.h"
#include "asm/symbols/symbol_table.h"

namespace tvx {
namespace {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr size_t kInitialSlots = 1024;

// Mixes one 64-bit word into the hash.
uint64_t mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

}  // namespace

// Eight bytes at a time, the length folded in first.
uint64_t NameHash(std::string_view name) {
    const char* p = name.data();
    size_t n = name.size();
    if (n >= 1 && n <= kShortNameMax) return ShortNameHash(PackShortName(p, n), n);
    uint64_t h = mix(0, n);
    for (; n >= 8; p += 8, n -= 8) h = mix(h, PackShortName(p, 8));
    if (n > 0) h = mix(h, PackShortName(p, n));
    return mix(h, 0);
}

uint64_t ShortNameHash(uint64_t packed, size_t length) { return mix(mix(mix(0, length), packed), 0); }

// Probes from the hash's home slot until the name or an empty slot turns up.
size_t NameIndex::Locate(std::string_view name, uint64_t hash) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.record || (s.hash == hash && SameName(s.record->name, name))) return i;
    }
}

// Looks a name up by its NameHash.
SymbolRecord* NameIndex::Find(std::string_view name, uint64_t hash) const {
    if (slots_.empty()) return nullptr;
    return slots_[Locate(name, hash)].record;
}

// Adds a record's name when absent, growing the table first when half full.
bool NameIndex::InsertIfAbsent(SymbolRecord* record) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    uint64_t hash = NameHash(record->name);
    Slot& s = slots_[Locate(record->name, hash)];
    if (s.record) return false;
    s = Slot{hash, record};
    ++used_;
    return true;
}

// Empties the record's slot and moves back the entries of the probe run behind it.
bool NameIndex::EraseIfCurrent(SymbolRecord* record) {
    if (slots_.empty()) return false;
    size_t mask = slots_.size() - 1;
    size_t hole = Locate(record->name, NameHash(record->name));
    if (slots_[hole].record != record) return false;
    for (size_t j = (hole + 1) & mask; slots_[j].record; j = (j + 1) & mask) {
        size_t home = slots_[j].hash & mask;
        if (((j - home) & mask) >= ((j - hole) & mask)) {  // the entry may sit in the hole
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = Slot{};
    --used_;
    return true;
}

uint64_t NameIndex::GrowthBytes() const {
    if (2 * (used_ + 1) <= slots_.size()) return 0;
    return (slots_.empty() ? kInitialSlots : 2 * slots_.size()) * sizeof(Slot);
}

// Rebuilds the table at twice the size.
void NameIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? kInitialSlots : 2 * old.size(), Slot{});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.record) continue;
        size_t i = s.hash & mask;
        while (slots_[i].record) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace tvx
