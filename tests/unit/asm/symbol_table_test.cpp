// The symbol table on its own: hash, chain order, the case rule of lookup,
// extraction and the stable sorts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "asm/context.h"
#include "asm/symbols/short_name.h"
#include "asm/symbols/symbol_records.h"
#include "asm/symbols/symbol_table.h"
#include "asm/symbols/word_hash.h"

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

// A table holding every reserved word, as a run starts.
void AddReservedWords(SymbolTable& t) {
    for (const ReservedWord& w : ReservedWords()) t.InsertRecord(w.name, w.id, w.value, SymReserved | SymFixed, true);
    for (const Mnemonic& m : Mnemonics()) t.InsertRecord(m.name, ReservedId::Mnemonic, m.word, SymReserved | SymFixed, true);
}

SymbolRecord* AddUser(SymbolTable& t, std::string_view name) {
    return t.InsertRecord(name, ReservedId::None, 0, SymUndefined, true);
}

TEST(Symbols, ChainsHoldReservedRecordsFirstThenNewestUserRecords) {
    SymbolTable t;
    AddReservedWords(t);
    SymbolRecord* ab = AddUser(t, "AB");
    SymbolRecord* ba = AddUser(t, "BA");  // 0x42*16+0x41 = 1121, chain 116
    AddUser(t, "A\x52");                  // "AR": 0x41*16+0x52 = 1122, chain 117
    AddUser(t, "Ab");                     // 0x41*16+0x62 = 1138, chain 133
    // Chain 101: the reserved "," first, then AB.
    SymbolRecord* head = t.ChainHead(101);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->name, ",");
    EXPECT_EQ(head->next, ab);
    // A second user record of chain 101 goes in front of AB, behind the reserved run.
    SymbolRecord* newer = AddUser(t, std::string("\x40\x52", 2));  // "@R": 0x40*16+0x52 = 1106
    EXPECT_EQ(head->next, newer);
    EXPECT_EQ(newer->next, ab);
    EXPECT_EQ(ba->flags, SymUndefined);
    // A later reserved record of the chain still goes in front of every user record.
    SymbolRecord* late = t.InsertRecord("AB", ReservedId::None, 0, SymReserved | SymMacro, true);
    EXPECT_EQ(head->next, late);
    EXPECT_EQ(late->next, newer);
    EXPECT_EQ(t.FindExact("AB"), ab);  // the index keeps the first record of a name

    // Reserved words in any case; user symbols only as written.
    EXPECT_EQ(t.LookupName("lda"), t.LookupName("LDA"));
    EXPECT_NE(t.LookupName("LdA"), nullptr);
    SymbolRecord* loop = AddUser(t, "Loop");
    EXPECT_EQ(t.LookupName("Loop"), loop);
    EXPECT_EQ(t.LookupName("LOOP"), nullptr);
    EXPECT_EQ(t.LookupName("+")->id, ReservedId::Plus);
    // A record kept out of the table is found by nobody.
    t.InsertRecord("HIDDEN", ReservedId::None, 0, SymFixed, false);
    EXPECT_EQ(t.FindExact("HIDDEN"), nullptr);
}

TEST(Symbols, NoSymbolIsCreatedWhileNothingIsAssembled) {
    host::Console console = host::Console::captured();
    Assembler a(console, RunSettings{});
    CreateReservedRecords(a);
    a.conditions_.SetAssembling(false);
    EXPECT_EQ(CreateSymbol(a, "SKIPPED"), a.location_);
    EXPECT_EQ(a.symbols_.FindExact("SKIPPED"), nullptr);
}

TEST(Symbols, ExtractionAndStableSorts) {
    SymbolTable t;
    SymbolRecord* location = t.InsertRecord("$", ReservedId::LocationCounter, 0, SymFixed, true);
    AddReservedWords(t);
    const char* defs[][2] = {{"b", "2"}, {"Q", "1"}, {"S", "2"}, {"q", "1"}};
    for (auto& d : defs) {
        SymbolRecord* r = AddUser(t, d[0]);
        r->value = 0x10000 * 3 + std::stoi(d[1]);  // high bits are cleared by the extraction
        r->flags = SymFixed;
    }
    t.ExtractSymbols(0, *location);
    // Chain order: Q (81*16=1296, chain 90), S (1328, chain 122), b (1568, chain 161), q (1808, chain 200).
    EXPECT_EQ(names(t.Extracted()), (std::vector<std::string>{"Q", "S", "b", "q"}));
    EXPECT_EQ(t.Extracted()[0]->value, 1);
    EXPECT_EQ(t.LookupName("Q"), nullptr);  // taken out of the table
    t.SortSymbols(false);
    EXPECT_EQ(names(t.Extracted()), (std::vector<std::string>{"Q", "S", "b", "q"}));
    t.SortSymbols(true);  // equal values keep the order by name
    EXPECT_EQ(names(t.Extracted()), (std::vector<std::string>{"Q", "q", "S", "b"}));
    EXPECT_TRUE(location->flags & SymReserved);
    EXPECT_EQ(t.FindExact("$"), location);  // "$" stays in the table

    // Macro names are taken out by their flag.
    SymbolRecord* macro = t.InsertRecord("M1", ReservedId::None, 0, SymReserved | SymMacro, true);
    t.ExtractSymbols(SymMacro, *location);
    EXPECT_EQ(t.Extracted(), std::vector<SymbolRecord*>{macro});
}

// Values that differ in either byte, and equal ones that keep their order by name (in unsigned byte order).
TEST(Symbols, SortByValueKeepsTheNameOrderOfEqualValues) {
    SymbolTable t;
    SymbolRecord* location = t.InsertRecord("$", ReservedId::LocationCounter, 0, SymFixed, true);
    const std::pair<const char*, int32_t> defs[] = {{"V5", 0xFF00}, {"V3", 0x0201}, {"V1", 0x0201}, {"\xC1", 0x0001},
                                                    {"V6", 0x0102}, {"V4", 0x0001}, {"V2", 0x0102}, {"zz", 0x0001}};
    for (auto [name, value] : defs) AddUser(t, name)->value = value;
    t.ExtractSymbols(0, *location);
    t.SortSymbols(false);
    t.SortSymbols(true);
    // By name the byte 0xC1 comes after "z"; by value the three of value 1 keep that order.
    EXPECT_EQ(names(t.Extracted()), (std::vector<std::string>{"V4", "zz", "\xC1", "V2", "V6", "V1", "V3", "V5"}));
}

// The packed form of short names against a byte-by-byte upper-casing.
TEST(Symbols, ShortNamesPackAndUpperCaseByteForByte) {
    const std::string_view cases[] = {"a", "z{", "`az@", "ab\xE1" "c", "abcdefgh", "Ld2_?", "~}{|", std::string_view("a\0b", 3)};
    for (std::string_view name : cases) {
        SCOPED_TRACE(std::string(name));
        uint64_t packed = PackShortName(name), upper = 0, bytes = 0;
        for (size_t i = 0; i < name.size(); ++i) {
            auto c = static_cast<unsigned char>(name[i]);
            bytes |= uint64_t{c} << (8 * i);
            upper |= uint64_t{c >= 'a' && c <= 'z' ? c - 32u : c} << (8 * i);
        }
        EXPECT_EQ(packed, bytes);
        EXPECT_EQ(UpperCaseLetters(packed), upper);
    }
}

// Every reserved name of up to eight bytes has a word of its own; near misses have none.
TEST(Symbols, EveryReservedWordHasItsOwnSlot) {
    std::vector<std::string_view> names = ReservedWordNames();
    WordHash words(names);
    std::vector<const WordHash::Word*> seen;
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        const WordHash::Word* w = words.Find(PackShortName(name), name.size());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->length, name.size());
        if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
    }
    EXPECT_EQ(seen.size(), words.WordCount());
    EXPECT_EQ(words.WordCount(), std::set<std::string_view>(names.begin(), names.end()).size());
    const std::string_view misses[] = {"LDAX", "LD", "INCLUDES", "XX", "lda", "STAR", "<<<"};
    for (std::string_view name : misses) EXPECT_EQ(words.Find(PackShortName(name), name.size()), nullptr) << name;
    EXPECT_EQ(words.Find(PackShortName("LDA"), 4), nullptr);  // "LDA" and a zero byte
}

// The shortcuts in front of the index answer as the index would: a spelling of
// a reserved word in another case that has a record of its own, one- and
// two-byte names, and all of them once taken out of the table.
TEST(Symbols, ShortcutsAnswerAsTheIndex) {
    SymbolTable t;
    SymbolRecord* location = t.InsertRecord("$", ReservedId::LocationCounter, 0, SymFixed, true);
    AddReservedWords(t);
    SymbolRecord* lda = t.LookupName("LDA");
    ASSERT_NE(lda, nullptr);
    EXPECT_EQ(t.LookupName("Lda"), lda);
    SymbolRecord* own = AddUser(t, "lda");
    EXPECT_EQ(t.LookupName("lda"), own);
    EXPECT_EQ(t.LookupName("LdA"), lda);
    EXPECT_EQ(t.FindExact("<<")->id, ReservedId::ShiftLeft);
    EXPECT_EQ(t.FindExact("<x"), nullptr);
    SymbolRecord* odd = AddUser(t, "<x");
    SymbolRecord* b = AddUser(t, "b");
    SymbolRecord* zp = AddUser(t, "zp");
    EXPECT_EQ(t.FindExact("<x"), odd);
    EXPECT_EQ(t.LookupName("b"), b);
    EXPECT_EQ(t.LookupName("B"), nullptr);
    EXPECT_EQ(t.LookupName("zp"), zp);
    EXPECT_EQ(t.LookupName("ZP"), nullptr);
    for (SymbolRecord* r : {own, odd, b, zp}) r->flags = SymFixed;
    t.ExtractSymbols(0, *location);
    for (std::string_view name : {"lda", "<x", "b", "zp"}) EXPECT_EQ(t.FindExact(name), nullptr) << name;
    EXPECT_EQ(t.LookupName("lda"), lda);
    EXPECT_EQ(t.LookupName("x")->id, ReservedId::RegisterX);
    EXPECT_EQ(t.FindExact("$"), location);
}

}  // namespace
}  // namespace tvx
