// The program's labels, read from the files `tvdump --labels` writes: names for
// addresses on the command line, and label+offset for every address shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/heap_budget.h"

namespace tvsim {

struct Label {
    std::string name;
    uint16_t address = 0;
};

// Where a name led: to one address, to none, or to several.
struct LabelLookup {
    std::vector<uint16_t> addresses;  // empty: no such label
};

class LabelTable {
public:
    // An address is shown as label+offset within this distance above the label.
    static constexpr unsigned kNearby = 256;

    // Reads one label file in any of the layouts (vice "al C:0222 .LOOP", plain
    // "LOOP = $0222", with "; ..." comment lines, sym "0222 LOOP" under "FFFF module" lines), charging each
    // label to the budget; the number of the first line that is none of them, or 0.
    size_t Read(std::string_view text, host::HeapBudget& heap);
    // Sorts the labels and builds the index of addresses; call after the last Read.
    void Finish(host::HeapBudget& heap);

    // The addresses of a name: exact, else without regard to case.
    LabelLookup Find(std::string_view name) const;
    // "LOOP", "LOOP+3", or empty when no label lies at or up to kNearby below.
    std::string NameOf(uint16_t address) const;
    // "$0222 (LOOP)", "$0225 (LOOP+3)" or "$0300".
    std::string Describe(uint16_t address) const;

    bool empty() const { return labels_.empty(); }
    const std::vector<Label>& labels() const { return labels_; }

private:
    std::vector<Label> labels_;          // by address after Finish, in file order within one
    std::vector<int32_t> nearest_;       // per address: the label shown for it, or -1
};

// "$0222": an address in four upper-case hexadecimal digits.
std::string HexAddress(uint16_t address);
// Upper-case hexadecimal of the given width, without a sign.
std::string HexDigits(uint32_t value, int digits);

}  // namespace tvsim
