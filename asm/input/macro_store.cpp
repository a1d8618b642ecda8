// Stored macro text in chains of blocks.
#include "asm/input/macro_store.h"

namespace tvx {
namespace {

// Budget charged for one block: its text and its link.
constexpr uint64_t kMacroBlockCost = kMacroBlockText + 4;

}  // namespace

uint32_t MacroStore::NewBlock() {
    heap_.ChargeHeap(kMacroBlockCost, true);
    blocks_.emplace_back();
    return static_cast<uint32_t>(blocks_.size());
}

uint32_t MacroStore::StartDefinition() {
    uint32_t block = NewBlock();
    store_pos_ = MacroPos{block, 0};
    return block;
}

void MacroStore::StoreByte(uint8_t b) {
    if (!Storing()) return;
    if (store_pos_.offset == kMacroBlockText) {
        uint32_t next = NewBlock();
        blocks_[store_pos_.block - 1].next = next;
        store_pos_ = MacroPos{next, 0};
    }
    blocks_[store_pos_.block - 1].text[store_pos_.offset++] = b;
}

void MacroStore::StoreText(std::string_view text) {
    for (char c : text) StoreByte(static_cast<uint8_t>(c));
}

MacroPos MacroStore::DefinitionStart(uint32_t first_block) const {
    return BlockAt(first_block) ? MacroPos{first_block, 0} : MacroPos{};
}

// A place at the end of a block: the byte is further on in the chain.
int MacroStore::PeekFollowing(MacroPos p) const {
    for (const MacroBlock* b = BlockAt(p.block); b; b = BlockAt(p.block)) {
        if (p.offset < kMacroBlockText) return b->text[p.offset];
        p = MacroPos{b->next, 0};
    }
    return 0;
}

int MacroStore::Read(MacroPos& p) const {
    for (const MacroBlock* b = BlockAt(p.block); b; b = BlockAt(p.block)) {
        if (p.offset < kMacroBlockText) return b->text[p.offset++];
        p = MacroPos{b->next, 0};
    }
    p = MacroPos{};
    return 0;
}

std::string_view MacroStore::RestOfBlock(MacroPos p) const {
    const MacroBlock* b = BlockAt(p.block);
    if (!b || p.offset >= kMacroBlockText) return {};
    return {reinterpret_cast<const char*>(b->text.data()) + p.offset, kMacroBlockText - p.offset};
}

}  // namespace tvx
