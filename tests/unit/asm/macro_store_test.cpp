// MacroStore: definitions stored as byte streams through chains of 132-byte
// blocks, each block charged as its text and its link.
#include <gtest/gtest.h>

#include <string>

#include "asm/input/macro_store.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

constexpr uint64_t kBlockCost = 136;

// Reads a stored stream from a place up to its end byte.
std::string ReadBack(const MacroStore& store, MacroPos p) {
    std::string text;
    for (int c = store.Read(p); c != 0; c = store.Read(p)) text.push_back(static_cast<char>(c));
    return text;
}

TEST(MacroStore, TextRunsOnAcrossBlocksAndReadsBackWhole) {
    TestHeap heap(3 * kBlockCost);
    MacroStore store(heap);
    std::string text;
    for (int i = 0; text.size() < 3 * 132; ++i) text += static_cast<char>('A' + i % 26);
    uint32_t first = store.StartDefinition();
    EXPECT_EQ(first, 1u);
    store.StoreText(text);  // exactly three blocks: the budget holds
    EXPECT_EQ(heap.refused_must_succeed, 0);
    store.StoreByte(0);  // the end byte takes a fourth block, beyond the budget
    EXPECT_EQ(heap.refused_must_succeed, 1);
    store.StopStoring();

    MacroPos start = store.DefinitionStart(first);
    EXPECT_EQ(ReadBack(store, start), text);
    // Peek follows the links too: the first byte of the second block, and the end byte.
    EXPECT_EQ(store.Peek(MacroPos{first, 132}), text[132]);
    EXPECT_EQ(store.Peek(MacroPos{4, 0}), 0);
    MacroPos at_end{4, 132};  // past the last block: the chain has ended
    EXPECT_EQ(store.Read(at_end), 0);
    EXPECT_EQ(at_end.block, 0u);
    // The rest of a block is the text from the place to the block's end.
    EXPECT_EQ(store.RestOfBlock(MacroPos{first, 130}), text.substr(130, 2));
    EXPECT_TRUE(store.RestOfBlock(MacroPos{first, 132}).empty());
}

TEST(MacroStore, EachDefinitionStartsABlockAndNothingIsStoredBetween) {
    TestHeap heap(1 << 20);
    MacroStore store(heap);
    EXPECT_FALSE(store.Storing());
    store.StoreText("lost");  // no definition open: dropped, no block taken
    uint32_t a = store.StartDefinition();
    store.StoreText(std::string("M\0\n\tNOP\n\0", 9));
    store.StopStoring();
    store.StoreText("lost");
    uint32_t b = store.StartDefinition();
    store.StoreText(std::string("R\0\n\0", 4));
    EXPECT_TRUE(store.Storing());
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(ReadBack(store, MacroPos{a, 3}), "\tNOP\n");
    EXPECT_EQ(store.Peek(store.DefinitionStart(b)), 'R');
    // A block the run never made is no place: it reads as the end byte.
    EXPECT_EQ(store.DefinitionStart(3).block, 0u);
    EXPECT_EQ(store.DefinitionStart(0).block, 0u);
    EXPECT_EQ(store.Peek(store.DefinitionStart(3)), 0);
}

}  // namespace
}  // namespace tvx::testing
