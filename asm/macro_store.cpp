// Stored macro text: each definition is one byte stream through a chain of
// MacroBlocks of 132 text bytes and a link. Readers follow the links
// everywhere, the header included, so no part of a definition is cut.
#include "asm/assembler.h"

namespace tvx {
namespace {

// Budget charged for one block: its text and its link.
constexpr uint64_t kMacroBlockCost = kMacroBlockText + 4;

}  // namespace

// Allocates an empty block and returns its number.
uint32_t Assembler::NewMacroBlock() {
    ChargeHeap(kMacroBlockCost, true);
    macro_blocks_.emplace_back();
    return static_cast<uint32_t>(macro_blocks_.size());
}

// Appends one byte to the definition being stored, taking a new block when the current one is full.
void Assembler::StoreMacroByte(uint8_t b) {
    if (!definition_stored_ || store_pos_.block == 0) return;
    if (store_pos_.offset == kMacroBlockText) {
        uint32_t next = NewMacroBlock();
        macro_blocks_[store_pos_.block - 1].next = next;
        store_pos_ = MacroPos{next, 0};
    }
    macro_blocks_[store_pos_.block - 1].text[store_pos_.offset++] = b;
}

// Appends a text to the definition being stored.
void Assembler::StoreMacroText(std::string_view text) {
    for (char c : text) StoreMacroByte(static_cast<uint8_t>(c));
}

// The byte at a place of stored text; 0 (the end byte) past the end of a chain.
int Assembler::PeekMacroByte(MacroPos p) const {
    while (p.block != 0 && p.block <= macro_blocks_.size()) {
        const MacroBlock& b = macro_blocks_[p.block - 1];
        if (p.offset < kMacroBlockText) return b.text[p.offset];
        p = MacroPos{b.next, 0};
    }
    return 0;
}

// Reads the byte at a place of stored text and moves past it; the end of a chain reads as 0.
int Assembler::ReadMacroByte(MacroPos& p) const {
    while (p.block != 0 && p.block <= macro_blocks_.size()) {
        const MacroBlock& b = macro_blocks_[p.block - 1];
        if (p.offset < kMacroBlockText) return b.text[p.offset++];
        p = MacroPos{b.next, 0};
    }
    p = MacroPos{};
    return 0;
}

// The first byte of a macro's stored definition (its kind byte).
MacroPos Assembler::DefinitionStart(const SymbolRecord* macro) const {
    uint32_t block = static_cast<uint32_t>(macro->value);
    if (block == 0 || block > macro_blocks_.size()) return MacroPos{};
    return MacroPos{block, 0};
}

}  // namespace tvx
