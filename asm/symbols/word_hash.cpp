// The reserved words by a perfect multiply-and-shift hash, chosen when the
// symbol table is made: the words come from the reserved-word table, so the
// hash follows that table whatever it holds.
#include "asm/symbols/word_hash.h"

#include <algorithm>

#include "asm/symbols/reserved_words.h"

namespace tvx {
namespace {

constexpr unsigned kFirstBits = 11;  // 2048 slots: room for eight slots a word at first
constexpr unsigned kLastBits = 16;
constexpr unsigned kTriesPerSize = 4096;

// The next odd multiplier to try, from a fixed sequence so that every run picks the same one.
uint64_t NextMultiplier(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) | 1;
}

}  // namespace

WordHash::WordHash(std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        if (name.empty() || name.size() > kShortNameMax) continue;
        uint64_t packed = PackShortName(name);
        if (UpperCaseLetters(packed) != packed) continue;  // only upper-case names are words here
        auto same = [&](const Word& w) { return w.packed == packed && w.length == name.size(); };
        if (std::none_of(words_.begin(), words_.end(), same))
            words_.push_back(Word{packed, static_cast<uint8_t>(name.size())});
    }
    if (words_.empty()) return;
    unsigned bits = kFirstBits;
    while (bits < kLastBits && (size_t{1} << bits) < 8 * words_.size()) ++bits;
    uint64_t state = 0;
    for (; bits <= kLastBits; ++bits)
        for (unsigned t = 0; t < kTriesPerSize; ++t)
            if (TryMultiplier(NextMultiplier(state), bits)) return;
    slots_.clear();  // no perfect multiplier: every name goes to the index
}

// Places every word under the multiplier; false at the first two words sharing a slot.
bool WordHash::TryMultiplier(uint64_t multiplier, unsigned bits) {
    slots_.assign(size_t{1} << bits, 0);
    unsigned shift = 64 - bits;
    for (size_t i = 0; i < words_.size(); ++i) {
        uint16_t& slot = slots_[static_cast<size_t>((words_[i].packed * multiplier) >> shift)];
        if (slot != 0) return false;
        slot = static_cast<uint16_t>(i + 1);
    }
    multiplier_ = multiplier;
    shift_ = shift;
    return true;
}

std::vector<std::string_view> ReservedWordNames() {
    std::vector<std::string_view> names;
    for (const ReservedWord& w : ReservedWords()) names.push_back(w.name);
    for (const Mnemonic& m : Mnemonics()) names.push_back(m.name);
    return names;
}

}  // namespace tvx
