// Stored macro text: each definition is one byte stream through a chain of
// blocks of 132 text bytes and a link, stored in the first pass and read by
// every expansion of both passes. Readers follow the links everywhere, the
// header included, so no part of a definition is cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "asm/heap_charge.h"

namespace tvx {

inline constexpr size_t kMacroBlockText = 132;  // text bytes of one block

// A place in stored macro text: a block number (1 for the first block of the
// run, 0 for none) and an offset in it.
struct MacroPos {
    uint32_t block = 0;
    uint32_t offset = 0;
};

class MacroStore {
public:
    explicit MacroStore(HeapCharger& heap) : heap_(heap) {}

    // Starts storing a definition in a new block; returns the block's number,
    // which the macro's symbol keeps as its value.
    uint32_t StartDefinition();
    // Whether a definition is being stored; bytes stored while none is are dropped.
    bool Storing() const { return store_pos_.block != 0; }
    void StopStoring() { store_pos_ = MacroPos{}; }
    // Appends to the definition being stored, taking new blocks as they fill.
    void StoreByte(uint8_t b);
    void StoreText(std::string_view text);

    // The first byte (the kind byte) of the definition starting in a block; none for a block the run never made.
    MacroPos DefinitionStart(uint32_t first_block) const;
    // The byte at a place; 0 (the end byte) past the end of a chain.
    int Peek(MacroPos p) const {
        const MacroBlock* b = BlockAt(p.block);
        if (b && p.offset < kMacroBlockText) [[likely]]
            return b->text[p.offset];
        return PeekFollowing(p);
    }
    // Reads the byte at a place and moves past it; the end of a chain reads as 0 and leaves no place.
    int Read(MacroPos& p) const;
    // The bytes from a place to the end of its block (none for no place), to be scanned in place.
    std::string_view RestOfBlock(MacroPos p) const;

private:
    struct MacroBlock {
        std::array<uint8_t, kMacroBlockText> text{};
        uint32_t next = 0;  // the number of the next block, 0 for none
    };
    uint32_t NewBlock();
    int PeekFollowing(MacroPos p) const;
    const MacroBlock* BlockAt(uint32_t number) const {
        return number != 0 && number <= blocks_.size() ? &blocks_[number - 1] : nullptr;
    }

    HeapCharger& heap_;
    std::deque<MacroBlock> blocks_;
    MacroPos store_pos_;  // where the next stored byte goes
};

}  // namespace tvx
