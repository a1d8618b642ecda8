// Expression results, relocation checks and the constants of every radix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_cases.h"

namespace tvx::testing {
namespace {

using Case = SourceCase;

void check_all(std::initializer_list<Case> cases) {
    for (const Case& c : cases) check_source(c);
}

// Comparisons give 1, but ! flips every bit, so !0 is FFFF. A leading minus or ! applies late:
// -1>>40 is -(1>>40), or 0, while (-1)>>40 keeps its sign; !1==2 is !(1==2). In **2 the first star
// is the location, 5, and the second multiplies. Division by zero keeps the left value, and a
// missing operand counts as the location: 5+$20 is $25.
TEST(Expressions, ArithmeticAndPrecedence) {
    check_all({
        {"\tDW 7/2", "03 00", {}},
        {"\tDW -7/2", "FD FF", {}},
        {"\tDW -7%2", "FF FF", {}},
        {"\tDW 7%-2", "01 00", {}},
        {"\tDW 1<<32", "00 00", {}},
        {"\tDW (-1)>>40", "FF FF", {}},
        {"\tDW -1>>40", "00 00", {}},
        {"\tDW -16>>2", "FC FF", {}},
        {"\tDW 2+3*4", "0E 00", {}},
        {"\tDW 10-4-3", "03 00", {}},
        {"\tDW 1<2==1", "01 00", {}},
        {"\tDW !0", "FF FF", {}},
        {"\tDW !1==2", "FF FF", {}},
        {"\tDW 3*-2", "FA FF", {}},
        {"\tDW 6&3|8^1", "0B 00", {}},
        {"\tDW 5>=5,5<=4,5>4,5!=5", "01 00 00 00 01 00 00 00", {}},
        {"\tORG 5\n\tDW **2", "0A 00", {}},
        {"\tORG 7\n\tDW *+2,2*3", "09 00 06 00", {}},
        {"\tDB LOW $1234,HIGH $1234,HIGH -1", "34 12 FF", {}},
        {"\tDB 'A'", "41", {}},
        {"\tDW 4/0", "04 00", {"17"}},
        {"\tDW 4%0", "04 00", {"17"}},
        {"\tORG $20\n\tDW 5+", "25 00", {"11"}},
        {"\tDW (1+2", "03 00", {"7"}},
        {"\tDW ((2)*(3+4))", "0E 00", {}},
        {"\tDW (1<<16)+5", "05 00", {}},
        {"\tDB 'A'+1,(1)+1", "42 02", {}},
    });
}

// DW keeps only the low 16 bits, so >>16 brings the upper half into view. Shift counts themselves
// wrap at 65536: 1<<65535 is 0, but 1<<65536 shifts by nothing and gives 1.
TEST(Expressions, ThirtyTwoBitEdgesWrapWithoutOverflow) {
    check_all({
        {"\tDW ((1<<31)/-1)>>16", "00 80", {}},
        {"\tDW (1<<31)%-1", "00 00", {}},
        {"\tDW (-(1<<31))>>16", "00 80", {}},
        {"\tDW ((1<<31)*2)>>16", "00 00", {}},
        {"\tDW ((1<<30)+(1<<30))>>16", "00 80", {}},
        {"\tDW 1<<65535,1<<65536", "00 00 01 00", {}},
        {"\tDW (0-(1<<31)-1)>>16", "FF 7F", {}},
    });
}

TEST(Expressions, RelocationChecks) {
    const char* pre = "\tEXTRN E,E2\n\tCSEG\n\tDS 10h\nL:\tNOP\nL2:\tNOP\n";
    auto line = [&](const char* s) { return std::string(pre) + s; };
    struct R {
        std::string source;
        std::vector<std::string> errors;
    };
    // An address may have a number added or subtracted, and two labels of one segment may be
    // subtracted; other arithmetic on an address is error 10. HIGH and LOW of a label are fine as
    // data or an immediate operand, but not in EQU or ORG.
    const R cases[] = {
        {line("\tDW L+2,2+L,L-2,L2-L"), {}},
        {line("\tDW 2-L"), {"10"}},
        {line("\tDW L*2"), {"10"}},
        {line("\tDW -L"), {"10"}},
        {line("\tDW L&$FF"), {"10"}},
        {line("\tDW E+5,E-5"), {}},
        {line("\tDW 5-E"), {"10"}},
        {line("\tDW E-E2"), {"10"}},
        {line("\tDW E+E2"), {"10"}},
        {line("\tDW E==1"), {"10"}},
        {line("\tDW L-E"), {"10"}},
        {line("\tDSEG\nD:\tDW D-L"), {"10"}},
        {line("\tDB HIGH L,LOW L"), {}},
        {line("\tLDA #HIGH L"), {}},
        {line("V\tEQU HIGH L"), {"10"}},
        {line("\tORG LOW L"), {"10"}},
        {line("\tDW UNDEF"), {"12"}},
    };
    for (const R& c : cases) {
        AsmFolder folder;
        folder.Write("t.asm", c.source + "\n");
        RunResult r = folder.run("t.asm");
        EXPECT_EQ(errors_of(r.out), c.errors) << c.source << "\n" << r.out;
    }
}

// A suffix wins over RADIX: in radix 16, 1B is still binary 1 and 1D decimal 1. A number stops at
// the first digit its radix lacks and keeps the value so far with error 3, so 12AB, binary by its
// B, gives 1.
TEST(Constants, RadixAndSuffixRules) {
    check_all({
        {"\tDW $FF,%101,0FFh,10o,10q,101b,99d", "FF 00 05 00 FF 00 08 00 08 00 05 00 63 00", {}},
        {"\tDW 5%2", "01 00", {}},
        {"\tRADIX 16\n\tDW 1B,1D,1Ah,10", "01 00 01 00 1A 00 10 00", {}},
        {"\tDW 12AC", "0C 00", {"3"}},
        {"\tDW 12AB", "01 00", {"3"}},
        {"\tDW $10h", "10 00", {"3"}},
        {"\tDW $", "00 00", {}},
        {"\tRADIX 2\n\tDW 101,12", "05 00 01 00", {"3"}},
        {"\tDW 'x' ; comment 'y'", "78 00", {}},
        {"\tDB 1\t;;", "01", {}},
    });
}

// The second number stands where a comma should be. After error 7 it is read again as the next
// operand, so both values are placed: 300 as 2C 01, then 4.
TEST(Constants, PushedBackNumberKeepsItsValue) {
    check_all({{"\tDB 1 2", "01 02", {"7"}}, {"\tDW 300 4", "2C 01 04 00", {"7"}}});
}

}  // namespace
}  // namespace tvx::testing
