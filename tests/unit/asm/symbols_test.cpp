// The symbol table on its own: hash, chain order, the case rule of lookup,
// extraction and the stable sorts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler.h"

namespace tvx {
namespace {

std::vector<std::string> names(const std::vector<SymbolRecord*>& list) {
    std::vector<std::string> out;
    for (const SymbolRecord* r : list) out.push_back(r->name);
    return out;
}

TEST(Symbols, HashOfTheExamples) {
    EXPECT_EQ(SymbolHash("$"), 174u);
    EXPECT_EQ(SymbolHash("AB"), 101u);
    EXPECT_EQ(SymbolHash(","), 101u);
    EXPECT_EQ(SymbolHash("START"), 59u);
    EXPECT_EQ(SymbolHash("PUTC"), 163u);
}

TEST(Symbols, ChainsHoldReservedRecordsFirstThenNewestUserRecords) {
    host::Console console = host::Console::captured();
    Assembler a(console, RunSettings{});
    a.CreateReservedRecords();
    SymbolRecord* ab = a.CreateSymbol("AB");
    SymbolRecord* ba = a.CreateSymbol("BA");  // 0x42*16+0x41 = 1121, chain 116
    SymbolRecord* ab2 = a.CreateSymbol("A\x52");  // "AR": 0x41*16+0x52 = 1122, chain 117
    (void)ab2;
    SymbolRecord* second = a.CreateSymbol("Ab");  // 0x41*16+0x62 = 1138, chain 133
    (void)second;
    // Chain 101: the reserved "," first, then AB.
    SymbolRecord* head = a.chains_[101];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->name, ",");
    EXPECT_EQ(head->next, ab);
    // A second user record of chain 101 goes in front of AB, behind the reserved run.
    SymbolRecord* newer = a.CreateSymbol(std::string("\x40\x52", 2));  // "@R": 0x40*16+0x52 = 1106
    EXPECT_EQ(head->next, newer);
    EXPECT_EQ(newer->next, ab);
    EXPECT_EQ(ba->flags, SymUndefined);

    // Reserved words in any case; user symbols only as written.
    EXPECT_EQ(a.LookupName("lda"), a.LookupName("LDA"));
    EXPECT_NE(a.LookupName("LdA"), nullptr);
    SymbolRecord* loop = a.CreateSymbol("Loop");
    EXPECT_EQ(a.LookupName("Loop"), loop);
    EXPECT_EQ(a.LookupName("LOOP"), nullptr);
    EXPECT_EQ(a.LookupName("+")->id, ReservedId::Plus);

    // No symbol is created while nothing is assembled.
    a.assembling_ = false;
    EXPECT_EQ(a.CreateSymbol("SKIPPED"), a.location_);
    a.assembling_ = true;
}

TEST(Symbols, ExtractionAndStableSorts) {
    host::Console console = host::Console::captured();
    Assembler a(console, RunSettings{});
    a.CreateReservedRecords();
    const char* defs[][2] = {{"b", "2"}, {"Q", "1"}, {"S", "2"}, {"q", "1"}};
    for (auto& d : defs) {
        SymbolRecord* r = a.CreateSymbol(d[0]);
        r->value = 0x10000 * 3 + std::stoi(d[1]);  // high bits are cleared by the extraction
        r->flags = SymFixed;
    }
    a.ExtractSymbols(0);
    // Chain order: Q (81*16=1296, chain 90), S (1328, chain 122), b (1568, chain 161), q (1808, chain 200).
    EXPECT_EQ(names(a.symbol_list_), (std::vector<std::string>{"Q", "S", "b", "q"}));
    EXPECT_EQ(a.symbol_list_[0]->value, 1);
    EXPECT_EQ(a.LookupName("Q"), nullptr);  // taken out of the table
    a.SortSymbols(false);
    EXPECT_EQ(names(a.symbol_list_), (std::vector<std::string>{"Q", "S", "b", "q"}));
    a.SortSymbols(true);  // equal values keep the order by name
    EXPECT_EQ(names(a.symbol_list_), (std::vector<std::string>{"Q", "q", "S", "b"}));
    EXPECT_TRUE(a.location_->flags & SymReserved);
}

}  // namespace
}  // namespace tvx
