// The active expansions of MACRO and REPT definitions: a stack of frames
// (innermost last, never C++ recursion), the numbering of LOCAL labels, and
// the two substitution passes that build each expanded line: #name# for
// parameters and LOCAL names, then .name. for symbol values.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "asm/heap_charge.h"
#include "asm/input/macro_store.h"
#include "asm/input/source_input.h"
#include "asm/symbols/symbol_table.h"

namespace tvx {

inline constexpr size_t kMacroListMax = 132;     // an argument or LOCAL list, its new-line included
inline constexpr size_t kExpandedLineMax = 131;  // characters kept by each substitution pass

// One active expansion of a MACRO or REPT definition.
struct ExpansionFrame {
    int32_t repeat_count = 1;
    std::string arguments = "\n";  // each argument and a 0 byte, closed by a new-line
    std::string formals;           // the definition's formal names in the layout of the arguments
    MacroPos body;                 // the first body character
    MacroPos read;                 // the next body character
    bool has_locals = false;
    std::string locals;            // LOCAL names in the layout of the arguments
    uint16_t local_base = 0;
    IfStack saved_conditions;      // the caller's condition levels
    bool saved_listing_on = true;  // the caller's ListingOn
};

class Expansions {
public:
    Expansions(const MacroStore& store, HeapCharger& heap) : store_(store), heap_(heap) {}

    bool Active() const { return !frames_.empty(); }
    ExpansionFrame& Innermost() { return frames_.back(); }
    const ExpansionFrame& Innermost() const { return frames_.back(); }

    // Starts an expansion of the definition at a place, reading from the start
    // of its body. The caller's conditions and listing state go into the
    // frame; the expansion starts without open conditions.
    void Push(MacroPos definition, IfStack& conditions, bool listing_on);
    // Whether the innermost body has no lines at all, or none left to read.
    bool BodyEmpty() const { return store_.Peek(Innermost().body) == 0; }
    bool BodyUsedUp() const { return store_.Peek(Innermost().read) == 0; }
    // Frees the innermost expansion's LOCAL list, if it has one.
    void DropLocals();
    // Counts off a repetition of the innermost expansion; true when another
    // one starts (an empty body is never read again).
    bool Repeat();
    // Ends the innermost expansion: the caller's conditions come back and its
    // listing state is returned.
    bool Pop(IfStack& conditions);

    // LOCAL: the innermost expansion's list of names, to be filled, numbered
    // from the current count of local labels; CountLocals then advances the count.
    std::string& OpenLocals();
    void CountLocals(unsigned count) { local_label_counter_ = static_cast<uint16_t>(local_label_counter_ + count); }
    // Each pass numbers its local labels from 0.
    void RestartLocalNumbers() { local_label_counter_ = 0; }

    // Builds the next line of the innermost expansion into the line buffer,
    // values in the radix given; the body must not be used up.
    void BuildLine(const SymbolTable& symbols, unsigned radix, LineBuffer& line);

private:
    // A line of at most kExpandedLineMax characters; what goes beyond is dropped.
    struct BoundedText {
        std::array<char, kExpandedLineMax> text{};
        size_t size = 0;
        void Append(std::string_view more) {
            size_t take = std::min(more.size(), kExpandedLineMax - size);
            if (take == 0) return;  // an empty text may have no bytes at all
            std::memcpy(text.data() + size, more.data(), take);
            size += take;
        }
        std::string_view View() const { return {text.data(), size}; }
    };

    std::string_view TakeStoredLine();
    void SubstituteParameters(std::string_view in);
    void SubstituteValues(std::string_view in, const SymbolTable& symbols, unsigned radix, LineBuffer& line) const;
    void AppendParameter(std::string_view name, BoundedText& out) const;

    const MacroStore& store_;
    HeapCharger& heap_;
    std::deque<ExpansionFrame> frames_;  // innermost last
    uint16_t local_label_counter_ = 0;
    std::string raw_;    // a stored line that runs on into the next block
    BoundedText work_;   // the line after the first pass
};

}  // namespace tvx
