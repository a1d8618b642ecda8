// The reserved words (directives, mnemonics, registers, operators) by a perfect
// hash of their upper-cased names, so that a reserved word in any case is found
// without the name index. The symbol table keeps, for each word, the record that
// its index holds under the word's name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "asm/symbols/short_name.h"

namespace tvx {

struct SymbolRecord;

class WordHash {
public:
    struct Word {
        uint64_t packed = 0;  // the name as PackShortName gives it, in upper case
        uint8_t length = 0;
        // The record indexed under exactly this name, or null.
        SymbolRecord* record = nullptr;
        // Some record was once indexed under this name in another case; the
        // index must then be asked for names in other cases.
        bool case_variant_indexed = false;
    };

    // Chooses a multiplier under which the names (of at most eight bytes, in
    // upper case; others are left to the index) fall into distinct slots.
    explicit WordHash(std::span<const std::string_view> names);

    // The word of an upper-cased packed name of this length, or null.
    Word* Find(uint64_t upper, size_t length) {
        if (slots_.empty()) return nullptr;
        uint16_t n = slots_[static_cast<size_t>((upper * multiplier_) >> shift_)];
        if (n == 0) return nullptr;
        Word& w = words_[n - 1];
        return w.packed == upper && w.length == length ? &w : nullptr;
    }
    size_t WordCount() const { return words_.size(); }

private:
    bool TryMultiplier(uint64_t multiplier, unsigned bits);

    std::vector<Word> words_;
    std::vector<uint16_t> slots_;  // word number + 1, 0 for none; empty when no multiplier was found
    uint64_t multiplier_ = 0;
    unsigned shift_ = 63;
};

// The names of every reserved word of a run: ReservedWords() and Mnemonics().
std::vector<std::string_view> ReservedWordNames();

}  // namespace tvx
