// Macros: definitions, calls with arguments, REPT counts, the two
// substitution passes, LOCAL labels, EXITM, and the ends of expansions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/input/conditions.h"
#include "asm/input/macro_expansion.h"
#include "asm/input/macro_store.h"
#include "source_cases.h"

namespace tvx::testing {
namespace {

// The source text of the listed expansion lines (those marked "+") of a run with a listing file.
std::vector<std::string> expanded_lines(const std::string& source) {
    AsmFolder folder;
    folder.Write("t.asm", source + "\n");
    folder.run("t.asm", {"-r", "-p"});
    std::vector<uint8_t> bytes = folder.Read("t.prn");
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.size() >= 16 && line[4] == '+') lines.push_back(line.substr(16));
        at = end + 2;
    }
    return lines;
}

constexpr const char* kSwap = "SWAP\tMACRO\tA,B\n\tLDA\t#A#\n\tLDA\t\\##B#\n\tENDM\n";

TEST(Macros, ParametersAreReplacedByTheArguments) {
    // LDA #A# is LDA with the first argument; a backslash keeps the immediate "#".
    EXPECT_EQ(expanded_lines(std::string(kSwap) + "\tSWAP\tX,Y"),
              (std::vector<std::string>{"\tLDA\tX", "\tLDA\t#Y"}));
    check_source(std::string("X1\tEQU\t$12\nY1\tEQU\t$34\n") + kSwap + "\tSWAP\tX1,Y1", "A5 12 A9 34", {});
    // #10 is no parameter: the reference runs to the end of the line and is replaced by nothing.
    EXPECT_EQ(expanded_lines("M\tMACRO\n\tLDA #10\n\tENDM\n\tM"), std::vector<std::string>{"\tLDA "});
    check_source("M\tMACRO\n\tLDA #10\n\tENDM\n\tM", "00 00 00", {"6 - Expecting '#', '<', '>', '(', or address"});
    // Fewer arguments than parameters: the missing ones are empty.
    check_source("M\tMACRO\tP,Q\n\tDB\t1#Q#\n\tENDM\n\tM\t5", "01", {});
}

TEST(Macros, ArgumentsKeepBlanksAndTakeBackslashedCharacters) {
    const std::string def = "M\tMACRO\tA,B\n\tDB\t'#A#','#B#'\n\tENDM\n";
    const SourceCase cases[] = {
        {"\tM\t  X, Y ", "58 20 59 20", {}},
        {"\tM\tA\\,B,C", "41 2C 42 43", {}},
        {"\tM\tA\\;B,C ; comment", "41 3B 42 43 20", {}},
    };
    for (const SourceCase& c : cases) check_source(def + c.source, c.bytes, c.errors);
}

TEST(Macros, ValueReferencesUseTheDefaultRadix) {
    const std::string def = "V\tMACRO\n\tDB\t.COUNT.\n\tENDM\n";
    EXPECT_EQ(expanded_lines("COUNT\tEQU\t255\n\tRADIX\t16\n" + def + "\tV"), std::vector<std::string>{"\tDB\tFF"});
    EXPECT_EQ(expanded_lines("\tRADIX\t16\n" + def + "\tV"), std::vector<std::string>{"\tDB\t0"});
    check_source("COUNT\tEQU\t255\n" + def + "\tV", "FF", {});
    // A backslash keeps a literal ".", and a reserved name gives 0.
    EXPECT_EQ(expanded_lines("W\tMACRO\n\tDB\t.LDA.,1\\.\n\tENDM\n\tW"), std::vector<std::string>{"\tDB\t0,1."});
}

TEST(Macros, LocalLabelsAreNumberedAlikeInBothPasses) {
    const std::string source = "M\tMACRO\n\tLOCAL\tL\n#L#:\tDEX\n\tBNE\t#L#\n\tENDM\n\tM\n\tM\n\tDW\t??0000,??0001";
    EXPECT_EQ(expanded_lines(source), (std::vector<std::string>{"\tLOCAL\tL", "??0000:\tDEX", "\tBNE\t??0000",
                                                                "\tLOCAL\tL", "??0001:\tDEX", "\tBNE\t??0001"}));
    check_source(source, "CA D0 FD CA D0 FD 00 00 03 00", {});
    // Every repetition of a REPT block may declare its own list, with new numbers.
    check_source("R\tREPT\n\tLOCAL\tA,B\n#B#:\tDW\t#B#\n\tENDM\n\tR\t2", "00 00 02 00", {});
}

TEST(Macros, LocalErrors) {
    const SourceCase cases[] = {
        {"\tLOCAL\tL", "", {"22"}},
        {"M\tMACRO\n\tLOCAL\n\tENDM\n\tM", "", {"26"}},
        {"M\tMACRO\n\tLOCAL\tA\n\tLOCAL\tB\n\tENDM\n\tM", "", {"27"}},
        {"M\tMACRO\n\tLOCAL\tA,,B\n\tDW\t#B#\n\tENDM\n\tM\n??0002:", "02 00", {"20"}},
    };
    for (const SourceCase& c : cases) check_source(c);
}

TEST(Macros, RepeatBlocks) {
    const std::string fill = "FILL\tREPT\n\tDB\t0\n\tENDM\n";
    const SourceCase cases[] = {
        {"\tFILL\t3", "00 00 00", {}},  // a count and nothing after it: no arguments, no error
        {"\tFILL\t3 ; three", "00 00 00", {}},
        {"\tFILL\t0", "", {}},
        {"N\tEQU\t-1\n\tFILL\tN", "", {}},
        {"\tFILL", "00", {}},
        {"\tFILL\t2,5", "00 00", {}},
        {"\tFILL\t2 5", "00 00", {"7"}},
        {"\tFILL\tLDA", "", {"6"}},
        {"\tEXTRN\tE1\n\tFILL\tE1", "", {"10"}},
        {"\tCSEG\n\tFILL\t$", "", {"10"}},
    };
    for (const SourceCase& c : cases) check_source(fill + c.source, c.bytes, c.errors);
    check_source("R\tREPT\tP\n\tDB\t#P#\n\tENDM\n\tR\t2,7\n\tR\t2 8", "07 07 08 08", {"7"});
}

TEST(Macros, ExitmEndsEveryRepetition) {
    check_source("E\tREPT\n\tDB\t1\n\tEXITM\n\tDB\t2\n\tENDM\n\tE\t5\n\tDB\t3", "01 03", {});
    check_source("M\tMACRO\tA\n\tIF\tNUL #A#\n\tEXITM\n\tENDIF\n\tDB\t#A#\n\tENDM\n\tM\n\tM\t4", "04", {});
    check_source("\tEXITM", "", {"22"});
    check_source("\tENDM", "", {"22"});
}

TEST(Macros, NestedDefinitionBecomesADefinitionWhenExpanded) {
    check_source("OUTER\tMACRO\nINNER\tMACRO\n\tDB\t2\n\tENDM\n\tDB\t1\n\tENDM\n\tOUTER\n\tINNER", "01 02", {});
}

TEST(Macros, LabelBeforeEndmIsDefinedWhereTheMacroIsExpanded) {
    check_source("M\tMACRO\n\tDB\t1\nHERE\tENDM\n\tDB\t0\n\tM\n\tDW\tHERE", "00 01 02 00", {});
}

TEST(Macros, DefinitionErrors) {
    const SourceCase cases[] = {
        {"\tMACRO\n\tDB\t1\n\tENDM", "", {"15"}},
        {"\tREPT\n\tENDM", "", {"15"}},
        {"M\tMACRO\t,A,,B,\n\tENDM", "", {"20", "20", "20"}},
        // "#" is dropped from a parameter name, blanks too: the parameter is AB.
        {"M\tMACRO\tA#B\n\tDB\t#AB#\n\tENDM\n\tM\t5", "05", {"21"}},
        {"M\tMACRO\tA B\n\tDB\t#AB#\n\tENDM\n\tM\t6", "06", {}},
        // A MACRO line never defines its name as a label: X1 keeps its value.
        {"X1\tEQU\t5\nX1\tMACRO\n\tDB\t1\n\tENDM\n\tDB\tX1", "05", {}},
        // A definition without ENDM ends with its file.
        {"M\tMACRO\n\tDB\t1", "", {}},
    };
    for (const SourceCase& c : cases) check_source(c);
}

TEST(Macros, EmptyBodiesExpandToNothing) {
    check_source("E\tMACRO\n\tENDM\n\tE\tA,B\n\tDB\t1", "01", {});
    check_source("E\tREPT\n\tENDM\n\tE\t2000000000\n\tDB\t1", "01", {});
}

TEST(Macros, ConditionsOfAnExpansionEndWithIt) {
    // An IF left open in the body does not skip the caller's next line.
    check_source("M\tMACRO\n\tIF\t0\n\tENDM\n\tM\n\tDB\t1", "01", {});
    // An ENDIF in the body does not close the caller's IF.
    check_source("M\tMACRO\n\tENDIF\n\tENDM\n\tIF\t1\n\tM\n\tDB\t1\n\tENDIF\n\tDB\t2", "01 02", {"18"});
}

TEST(Macros, ExpandedLinesAreCutTo131Characters) {
    // The parameter pass: each #A# becomes 0102; 127 characters after "\tDB\t" hold 25 of them and ",01".
    std::string refs = "#A#";
    for (int i = 0; i < 30; ++i) refs += ",#A#";
    std::string expected;
    for (int i = 0; i < 25; ++i) expected += "66 ";
    check_source("M\tMACRO\tA\n\tDB\t" + refs + "\n\tENDM\n\tM\t0102", expected + "01", {});
    // The value pass: each .W. becomes 11111111 in radix 2; 127 characters hold 14 of them and a "1".
    refs = ".W.";
    for (int i = 1; i < 20; ++i) refs += ",.W.";
    expected.clear();
    for (int i = 0; i < 14; ++i) expected += "FF ";
    check_source("W\tEQU\t255\n\tRADIX\t2\nM\tMACRO\n\tDB\t" + refs + "\n\tENDM\n\tM", expected + "01", {});
}

TEST(Macros, ListingFollowsLmacAndXmac) {
    EXPECT_EQ(expanded_lines("M\tMACRO\n\tNOP\n\tENDM\n\tM\n\tXMAC\n\tM\n\tLMAC\n\tM"),
              (std::vector<std::string>{"\tNOP", "\tNOP"}));
}

TEST(Macros, HeaderLongerThanOneBlockIsReadWhole) {
    // 50 formal names P0..P49 take 190 bytes: the header runs on into the second block.
    TestHeap heap(1 << 20);
    MacroStore store(heap);
    Expansions expansions(store, heap);
    uint32_t first = store.StartDefinition();
    std::string header("M\0", 2), names;
    for (int i = 0; i < 50; ++i) names += "P" + std::to_string(i) + std::string(1, '\0');
    store.StoreText(header + names + "\n\tNOP\n");
    store.StoreByte(0);
    ASSERT_GT(header.size() + names.size(), kMacroBlockText);
    IfStack conditions;
    expansions.Push(store.DefinitionStart(first), conditions, true);
    EXPECT_EQ(expansions.Innermost().formals, names + "\n");
    EXPECT_EQ(store.Peek(expansions.Innermost().body), '\t');
}

TEST(Macros, EndlessSelfCallRunsOutOfMemory) {
    AsmFolder folder;
    folder.Write("t.asm", "R\tMACRO\n\tR\n\tENDM\n\tR\n");
    RunResult r = folder.run("t.asm", {"-r"}, 1 << 20);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("Error 1:  ** Out of Memory **\a"), std::string::npos) << r.err;
    EXPECT_FALSE(folder.exists("t.rel"));
}

}  // namespace
}  // namespace tvx::testing
