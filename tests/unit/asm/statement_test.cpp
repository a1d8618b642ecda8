// Statements, directives and the errors of the instruction grammar: bytes
// placed and errors reported, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_cases.h"

namespace tvx::testing {
namespace {

using Case = SourceCase;

void check(const Case& c) { check_source(c); }

TEST(InstructionErrors, DescriptorsEmitTheirFillerBytes) {
    const Case cases[] = {
        {"\tLDA <$1234", "00 00", {"8 - Expecting zero page address"}},
        {"\tLDA >$12", "AD 12 00", {}},
        {"\tLDA $0012", "A5 12", {}},
        {"\tLDA $10,Y", "B9 10 00", {}},
        {"\tSTX $1234,Y", "00 00", {"8 - Expecting zero page address"}},
        {"\tLDA ($1234),Y", "00 00", {"8 - Expecting zero page address"}},
        {"\tLDA ($12,Y)", "A1 12", {"7", "7", "4"}},
        {"\tBBS 8,$12,*", "00 00 00", {"8 - Expecting <0,7>"}},
        {"\tBBR 3,$12,*+200", "3F 12 00", {"8 - (Must be within <-128,+127> bytes)"}},
        {"\tRMB 9,$12", "00 00", {"8 - Expecting <0,7>"}},
        {"\tBNE *+130", "00 00", {"8 - (Must be within <-128,+127> bytes)"}},
        {"\tBNE *+129", "D0 7F", {}},
        {"\tBNE *-126", "D0 80", {}},
        {"\tBNE *-127", "00 00", {"8 - (Must be within <-128,+127> bytes)"}},
        {"\tNOP 5", "EA", {"4"}},
        {"\tLDA", "00 00 00", {"6 - Expecting '#', '<', '>', '(', or address"}},
        {"\tSTA #1", "00 00 00", {"6 - Expecting '<', '>', '(', or address"}},
        {"\tLDA #", "00 00", {"6 - Expecting 8-bit integer"}},
        // No operand at all: the expression yields no value and the grammar's last resort applies.
        {"\tASL", "00 00 00", {"6 - Expecting 'A', '<', '>', or address"}},
        {"\tASL 5+", "06 05", {"11"}},
        {"\tASL ,", "00 00 00", {"6 - Expecting 'A', '<', '>', or address"}},
        {"\tLDX ,", "00 00 00", {"6 - Expecting '#', '<', '>', or address"}},
        {"\tJMP ,", "00 00 00", {"6 - Expecting '(' or 16-bit address"}},
        {"\tJMP ($12", "00 00 00", {"6 - Expecting ')' or ','"}},
        {"\tLDA ($12", "00 00", {"6 - Expecting ')' or ','"}},
        {"\tJSR ,", "00 00 00", {"6 - Expecting 16-bit address"}},
        {"\tLDA >$12,Z", "00 00 00", {"6 - Expecting 'X' or 'Y'"}},
        {"\tSTZ ,", "00 00 00", {"6 - Expecting '<', '>', or address"}},
        {"\tBBR 1,$1234,*", "00 00 00", {"8 - Expecting zero page address"}},
        {"\tBBR 1 $12,*", "1F 12 FD", {"7"}},
        {"\tLDA #300", "A9 2C", {}},
        {"\tLDA $12,X,", "B5 12", {"4"}},
        {"\tINC A", "1A", {}},
        {"\tSTZ $12,X", "74 12", {}},
        {"\tSTZ $1234,X", "9E 34 12", {}},
        {"\tSTZ <$12,X", "74 12", {}},
        {"\tLDY <$12,Y", "B4 12", {"7", "4"}},
        {"\tJMP $12", "4C 12 00", {}},
        {"\tLDA (5+3)*2", "B2 08", {"4"}},
    };
    for (const Case& c : cases) check(c);
}

TEST(InstructionErrors, OperationFieldThatIsNoInstruction) {
    // A misspelt mnemonic is a label; the "#" then is an invalid operator and nothing is emitted.
    check({"LDAA #5", "", {"5"}});
    check({"\tX", "", {"5"}});
    check({"FOO\tBAR", "", {"5"}});
}

TEST(Lexer, ControlCharacterIsReportedAndReadAsABlank) {
    check({"\tNOP\x01", "EA", {"2"}});
    check({"\tDB\x7F" "1", "01", {"2"}});
}

TEST(ZeroPage, ForwardReferencesStayAbsoluteInBothPasses) {
    check({"\tLDA FWD,X\nFWD\tEQU $10", "BD 10 00", {}});
    check({"BACK\tEQU $10\n\tLDA BACK,X", "B5 10", {}});
    check({"\tSTZ FWD\nFWD\tEQU $10", "9C 10 00", {}});
    check({"\tLDA FWD\n\tNOP\nFWD:", "AD 04 00 EA", {}});
    check({"\tDW $\n\tLDA *", "00 00 A5 02", {}});
}

TEST(Data, DbDwAndStrings) {
    const Case cases[] = {
        {"\tDB 1 2", "01 02", {"7"}},
        {"\tDB 'AB", "41 42", {"7"}},
        {"\tDB ''", "", {"16"}},
        {"\tDB 'A'+1", "42", {}},
        {"\tDB 'A',1", "41 01", {}},
        {"\tDB \"x;y\",0", "78 3B 79 00", {}},
        {"\tDB 300", "2C", {}},
        {"\tDW (1<<16)+5", "05 00", {}},
        {"\tDW 1,$1234", "01 00 34 12", {}},
        {"\tDB HIGH $1234,LOW $1234", "12 34", {}},
        {"\tDB ,", "", {"6"}},
        // The second character goes back to the line and is read as the name B,
        // then the closing quote opens an empty string at the end of the line.
        {"\tDW 'AB'", "41 00 00 00 00 00", {"7", "7", "12", "7", "7", "16"}},
    };
    for (const Case& c : cases) check(c);
}

TEST(Directives, SegmentsOrgAndSpace) {
    check({"\tORG $100\nL:\tDW L", "00 01", {}});
    check({"\tDS 2\nL:\tDW L", "02 00", {}});
    check({"\tDS -1", "", {"6"}});
    check({"\tCSEG\nL:\tDS L", "", {"10"}});
    check({"V\tEQU 5 6\n\tDB V", "05", {"4"}});
    check({"\tEQU 5", "", {"15"}});
    check({"C\t= 1\nC\t= C+1\n\tDB C", "02", {}});
    check({"V\tEQU 1\nV\tEQU 1", "", {"13"}});
    // The first pass leaves L at its last value (1), so the first definition
    // differs in the second pass and the second one is a redefinition.
    check({"L:\tNOP\nL:\tNOP", "EA EA", {"14", "13"}});
    check({"\tRADIX 16\n\tRADIX 10\n\tDB 10", "10", {}});
    check({"\tRADIX 1", "", {"8"}});
    check({"\tPAGE 10", "", {"8"}});
    // Values whose kept 16 bits fall below 16 are out of range too.
    check({"\tPAGE 65536\n\tPAGE ,65537\n\tPAGE 65552", "", {"8", "8"}});
    check({"\tPAGE ,80\n\tPAGE\n\tPAGE 20,30", "", {}});
    check({"\tEXTRN E\n\tEND E", "", {"25"}});
    check({"\tPUBLIC NOWHERE", "", {"12"}});
    check({"\tEXTRN AA BB", "", {"7"}});
    check({"\tLIST\n\tXLIST\n\tLMAC\n\tXMAC", "", {}});
    check({"\tTITLE 'x',,'MOD'\n\tTITLE 'A','B','LONGMODULENAME123'", "", {}});
    check({"\tINCLUDE defs", "", {"6"}});
    check({"\tINCLUDE ''", "", {"16"}});
}

TEST(Directives, PrintxWritesInBothPasses) {
    AsmFolder folder;
    folder.Write("p.asm", "\tCSEG\n\tDS 100\nVAL:\n\tPRINTX 'Value: ',VAL\n\tPRINTX\n");
    RunResult r = folder.run("p.asm");
    EXPECT_EQ(r.err, "Value: 100'\r\n\r\nValue: 100'\r\n\r\n\r\n0 errors\r\n");
}

TEST(Labels, PhaseErrorWhenAnAddressChanges) {
    // FWD is absolute in pass 1 (3 bytes) but its value is small; a label after
    // it keeps one value, so no phase error arises from automatic zero page.
    check({"\tLDA FWD\nL1:\tNOP\nFWD\tEQU 1\n\tDW L1", "AD 01 00 EA 03 00", {}});
}

}  // namespace
}  // namespace tvx::testing
