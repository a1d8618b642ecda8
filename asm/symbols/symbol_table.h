// The symbol table: 201 hash chains holding reserved records first and then the
// user's records, newest first, with a name index for constant-time lookup, and
// the list of symbols taken out of the chains for the tables at the end.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "asm/symbols/name_index.h"
#include "asm/symbols/reserved_words.h"
#include "asm/symbols/word_hash.h"

namespace tvx {

// Symbol flags.
inline constexpr uint16_t SymReserved = 0x0001;
inline constexpr uint16_t SymUndefined = 0x0002;
inline constexpr uint16_t SymFixed = 0x0004;
inline constexpr uint16_t SymMacro = 0x0008;
inline constexpr uint16_t SymExternal = 0x0010;
inline constexpr uint16_t SymPublic = 0x0020;
inline constexpr uint16_t SymCode = 0x0040;
inline constexpr uint16_t SymData = 0x0080;
inline constexpr uint16_t SymPass2 = 0x0100;
inline constexpr uint16_t SymHigh = 0x0200;
inline constexpr uint16_t SymLow = 0x0400;
inline constexpr uint16_t SymSegment = SymCode | SymData;
inline constexpr uint16_t SymRelocatable = SymExternal | SymCode | SymData;

inline constexpr unsigned kHashChains = 201;

// One name the assembler knows; records never move while the run lasts.
struct SymbolRecord {
    std::string name;
    int32_t value = 0;
    uint16_t flags = 0;
    ReservedId id = ReservedId::None;
    uint8_t precedence = 0;  // an operator's rank in binding (ReservedWord::precedence)
    SymbolRecord* next = nullptr;  // next record of the same hash chain
};

// The unsigned 16-bit pair sum of a name, modulo 201.
unsigned SymbolHash(std::string_view name);

class SymbolTable {
public:
    SymbolTable();

    // The first record of this exact name in chain order, reserved or not.
    // Names of one byte (most operators) are kept in a table of their own, and
    // a two-byte name goes to the index only when one of that name is there.
    SymbolRecord* FindExact(std::string_view text) const {
        if (text.size() == 1) return one_byte_[static_cast<unsigned char>(text[0])];
        if (text.size() == 2 && !two_byte_.test(TwoByteKey(text))) return nullptr;
        return index_.Find(text);
    }
    // A name exactly as written, else a reserved word written in another case.
    SymbolRecord* LookupName(std::string_view text);
    // Makes a record (the caller has charged it to the heap budget) and, when
    // `in_table`, links it into its chain behind the chain's reserved records.
    SymbolRecord* InsertRecord(std::string_view text, ReservedId id, uint32_t value, uint16_t flags, bool in_table);
    // The record of a reserved identity: the first one inserted with it.
    SymbolRecord* Reserved(ReservedId id) const { return reserved_records_[static_cast<size_t>(id)]; }
    void SetReserved(ReservedId id, SymbolRecord* record) { reserved_records_[static_cast<size_t>(id)] = record; }

    // Takes the user symbols (kind 0) or the records of a flag (SymMacro) out of
    // the chains into the extracted list; "$" is marked reserved first so that it stays.
    void ExtractSymbols(uint16_t kind, SymbolRecord& location);
    // Sorts the extracted list, stably, by name (byte order) or by 16-bit value.
    void SortSymbols(bool by_value);
    const std::vector<SymbolRecord*>& Extracted() const { return extracted_; }
    // The records made so far, and the name index's bytes now and after the next insertion.
    size_t RecordCount() const { return records_.size(); }
    uint64_t IndexBytes() const { return index_.bytes(); }
    uint64_t IndexGrowthBytes() const { return index_.GrowthBytes(); }

    template <class F> void ForEachSymbol(F&& f) const {
        for (SymbolRecord* head : chains_)
            for (SymbolRecord* r = head; r; r = r->next) f(*r);
    }
    SymbolRecord* ChainHead(unsigned chain) const { return chains_[chain]; }

private:
    static size_t TwoByteKey(std::string_view text) {
        return static_cast<unsigned char>(text[0]) | static_cast<size_t>(static_cast<unsigned char>(text[1])) << 8;
    }
    SymbolRecord* FindExact(std::string_view text, uint64_t packed) const;
    // LookupName for a name longer than a packed word holds.
    SymbolRecord* LookupLongName(std::string_view text);
    static SymbolRecord* ReservedWord(SymbolRecord* r) {
        return r && (r->flags & SymReserved) && !(r->flags & SymMacro) ? r : nullptr;
    }
    // Keep the one-byte table, the two-byte filter and the words in step with the index.
    void NoteIndexed(SymbolRecord& record);
    void NoteErased(const SymbolRecord& record);
    void SortByValue();

    std::deque<SymbolRecord> records_;
    std::array<SymbolRecord*, kHashChains> chains_{};
    std::array<SymbolRecord*, kHashChains> reserved_tail_{};  // last reserved record of each chain
    NameIndex index_;
    WordHash words_;
    std::array<SymbolRecord*, 256> one_byte_{};  // what the index holds under each one-byte name
    std::bitset<65536> two_byte_;                // the two-byte names the index holds
    std::string upper_case_name_;  // LookupName's copy of a name in upper case
    std::vector<SymbolRecord*> extracted_;
    int last_extracted_kind_ = -1;
    std::array<SymbolRecord*, static_cast<size_t>(ReservedId::Count)> reserved_records_{};
};

// Finds a name: exactly as written, else a reserved word in upper case. A
// reserved word is answered by the word hash: the record its index holds is
// the one the index would give for the word, and while no record was ever
// indexed under the word in another case, the index holds nothing under this
// spelling either. Inline: the lexer calls it for every name, and as an
// out-of-line call from its two places it costs about 20 instructions a name.
inline SymbolRecord* SymbolTable::LookupName(std::string_view text) {
    if (!text.empty() && text.size() <= kShortNameMax) {
        uint64_t packed = PackShortName(text);
        uint64_t upper = UpperCaseLetters(packed);
        if (WordHash::Word* w = words_.Find(upper, text.size())) {
            if (packed == upper) return w->record;
            if (!w->case_variant_indexed) return ReservedWord(w->record);
        }
        if (SymbolRecord* r = FindExact(text, packed)) return r;
        if (packed == upper) return nullptr;
        char upper_text[kShortNameMax];
        for (size_t i = 0; i < text.size(); ++i) upper_text[i] = static_cast<char>(upper >> (8 * i));
        return ReservedWord(FindExact(std::string_view(upper_text, text.size()), upper));
    }
    return LookupLongName(text);
}

}  // namespace tvx
