// The symbol table: 201 hash chains holding reserved records first and then
// the user's records, newest first, with an index for constant-time lookup.
#include <algorithm>
#include <utility>

#include "asm/symbols/symbol_table.h"

namespace tvx {

// The chain of a name: the 16-bit sum over character pairs, modulo 201.
unsigned SymbolHash(std::string_view name) {
    uint16_t sum = 0;
    size_t i = 0;
    for (; i + 1 < name.size(); i += 2) {
        unsigned c0 = static_cast<unsigned char>(name[i]) & 0x7F;
        unsigned c1 = static_cast<unsigned char>(name[i + 1]) & 0x7F;
        sum = static_cast<uint16_t>(sum + c0 * 16 + c1);
    }
    if (i < name.size()) sum = static_cast<uint16_t>(sum + (static_cast<unsigned char>(name[i]) & 0x7F) * 16);
    return sum % kHashChains;
}

SymbolTable::SymbolTable() : words_(ReservedWordNames()) {}

// A short name with its packed bytes at hand: the index gets the hash made from them.
SymbolRecord* SymbolTable::FindExact(std::string_view text, uint64_t packed) const {
    if (text.size() <= 2) return FindExact(text);
    return index_.Find(text, ShortNameHash(packed, text.size()));
}

// A name longer than a packed word: exactly as written, else a reserved word in upper case.
SymbolRecord* SymbolTable::LookupLongName(std::string_view text) {
    if (SymbolRecord* r = FindExact(text)) return r;
    upper_case_name_.assign(text);
    bool changed = false;
    for (char& c : upper_case_name_) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
            changed = true;
        }
    }
    return changed ? ReservedWord(FindExact(upper_case_name_)) : nullptr;
}

// Makes a record and links it into its chain behind the leading reserved records.
SymbolRecord* SymbolTable::InsertRecord(std::string_view text, ReservedId id, uint32_t value, uint16_t flags,
                                        bool in_table) {
    SymbolRecord& rec = records_.emplace_back();
    rec.name.assign(text);
    rec.value = static_cast<int32_t>(value);
    rec.flags = flags;
    rec.id = id;
    if (!in_table) return &rec;
    unsigned h = SymbolHash(rec.name);
    SymbolRecord* head = chains_[h];
    if (!head || !(head->flags & SymReserved)) {
        rec.next = head;
        chains_[h] = &rec;
        if (flags & SymReserved) reserved_tail_[h] = &rec;
    } else {
        SymbolRecord* t = reserved_tail_[h] ? reserved_tail_[h] : head;
        while (t->next && (t->next->flags & SymReserved)) t = t->next;
        rec.next = t->next;
        t->next = &rec;
        reserved_tail_[h] = (flags & SymReserved) ? &rec : t;
    }
    if (index_.InsertIfAbsent(&rec)) NoteIndexed(rec);
    return &rec;
}

void SymbolTable::NoteIndexed(SymbolRecord& record) {
    std::string_view name = record.name;
    if (name.size() == 1) one_byte_[static_cast<unsigned char>(name[0])] = &record;
    if (name.size() == 2) two_byte_.set(TwoByteKey(name));
    if (name.empty() || name.size() > kShortNameMax) return;
    uint64_t packed = PackShortName(name);
    if (WordHash::Word* w = words_.Find(UpperCaseLetters(packed), name.size())) {
        if (w->packed == packed) {
            w->record = &record;
        } else {
            w->case_variant_indexed = true;
        }
    }
}

void SymbolTable::NoteErased(const SymbolRecord& record) {
    std::string_view name = record.name;
    if (name.size() == 1) one_byte_[static_cast<unsigned char>(name[0])] = nullptr;
    if (name.size() == 2) two_byte_.reset(TwoByteKey(name));
    if (name.empty() || name.size() > kShortNameMax) return;
    uint64_t packed = PackShortName(name);
    if (WordHash::Word* w = words_.Find(packed, name.size()); w && w->record == &record) w->record = nullptr;
}

// Takes the user symbols (kind 0) or the macro names out of the chains into the current list.
void SymbolTable::ExtractSymbols(uint16_t kind, SymbolRecord& location) {
    if (static_cast<int>(kind) == last_extracted_kind_) return;
    location.flags |= SymReserved;
    extracted_.clear();
    extracted_.reserve(records_.size());  // one block, of the size its charge counts
    for (unsigned h = 0; h < kHashChains; ++h) {
        SymbolRecord** link = &chains_[h];
        while (*link) {
            SymbolRecord* r = *link;
            bool taken = kind == 0 ? !(r->flags & SymReserved) : (r->flags & kind) != 0;
            if (!taken) {
                link = &r->next;
                continue;
            }
            *link = r->next;
            r->next = nullptr;
            r->value &= 0xFFFF;
            if (index_.EraseIfCurrent(r)) NoteErased(*r);
            extracted_.push_back(r);
        }
        reserved_tail_[h] = nullptr;
    }
    last_extracted_kind_ = kind;
}

// Sorts the current list, stably, by name (byte order) or by 16-bit value.
void SymbolTable::SortSymbols(bool by_value) {
    if (by_value) {
        SortByValue();
    } else {
        std::stable_sort(extracted_.begin(), extracted_.end(), [](const SymbolRecord* a, const SymbolRecord* b) {
            return a->name.compare(b->name) < 0;  // bytes compared as unsigned, as memcmp does
        });
    }
}

// A stable counting sort on the low byte of the 16-bit value and then on the
// high byte: each record is read three times in list order, where a
// comparison sort would fetch two records, far apart, per comparison. The
// buffer is the one pointer a record that the symbol list's charge counts.
void SymbolTable::SortByValue() {
    auto key = [](const SymbolRecord* r) { return static_cast<unsigned>(r->value) & 0xFFFF; };
    std::array<size_t, 256> low{}, high{};
    for (const SymbolRecord* r : extracted_) {
        ++low[key(r) & 0xFF];
        ++high[key(r) >> 8];
    }
    auto starts = [](std::array<size_t, 256>& counts) {
        size_t at = 0;
        for (size_t& c : counts) at += std::exchange(c, at);
    };
    starts(low);
    starts(high);
    std::vector<SymbolRecord*> by_low(extracted_.size());
    for (SymbolRecord* r : extracted_) by_low[low[key(r) & 0xFF]++] = r;
    for (SymbolRecord* r : by_low) extracted_[high[key(r) >> 8]++] = r;
}

}  // namespace tvx
