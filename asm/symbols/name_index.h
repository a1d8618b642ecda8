// The name index of the symbol table: an open-addressing table from a name to
// the first record of that name in chain order, each slot keeping the name's hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tvx {

struct SymbolRecord;

// A 64-bit hash of a name, for the index only (the chains use SymbolHash).
uint64_t NameHash(std::string_view name);
// The same hash of a name of one to eight bytes, from its packed bytes.
uint64_t ShortNameHash(uint64_t packed, size_t length);

class NameIndex {
public:
    // The record indexed under a name, or null.
    SymbolRecord* Find(std::string_view name) const { return Find(name, NameHash(name)); }
    SymbolRecord* Find(std::string_view name, uint64_t hash) const;
    // Indexes a record under its name unless the name already has a record;
    // true when it did.
    bool InsertIfAbsent(SymbolRecord* record);
    // Removes a name's entry when it leads to this record; true when it did.
    bool EraseIfCurrent(SymbolRecord* record);
    // The bytes the table takes now, and those of the larger table that the next
    // insertion would build (0 when it fits): both exist while it is built.
    uint64_t bytes() const { return slots_.size() * sizeof(Slot); }
    uint64_t GrowthBytes() const;

private:
    struct Slot {
        uint64_t hash = 0;
        SymbolRecord* record = nullptr;  // null: empty
    };
    // The slot holding the name, or the empty slot where it belongs.
    size_t Locate(std::string_view name, uint64_t hash) const;
    // Doubles the table, placing every entry again by its kept hash.
    void Grow();

    std::vector<Slot> slots_;  // a power of two in size, at most half full
    size_t used_ = 0;
};

}  // namespace tvx
