// The option words of the command line: letters, n, file names in the word
// or the next one, the option table, and the names derived from the source.
#include <gtest/gtest.h>

#include <string>

#include "asm_harness.h"

namespace tvx::testing {
namespace {

TEST(Options, SwitchesAndFileNames) {
    OptionSwitches o;
    ASSERT_TRUE(ParseOptions("-nhx", o, "p.asm"));
    EXPECT_FALSE(o.h);
    EXPECT_TRUE(o.x);
    EXPECT_TRUE(o.given_h);

    OptionSwitches a;
    ASSERT_TRUE(ParseOptions("-xh", a, "p.asm"));  // h is the name of the cross-reference file
    EXPECT_EQ(a.xref_name, "h.xrf");
    EXPECT_TRUE(a.h);
    EXPECT_FALSE(a.given_h);

    OptionSwitches b;
    ASSERT_TRUE(ParseOptions("-e file -p\tlist.txt -nnh -r", b, "p.asm"));
    EXPECT_EQ(b.error_name, "file.err");
    EXPECT_EQ(b.listing_name, "list.txt");
    EXPECT_TRUE(b.h && b.given_h && b.r && b.given_r && b.e && b.p);

    OptionSwitches c;
    ASSERT_TRUE(ParseOptions("-e-x -C -nw -s -l", c, "p.asm"));
    EXPECT_EQ(c.error_name, "-x.err");
    EXPECT_TRUE(c.c && !c.w && c.l && c.s && c.given_s);

    OptionSwitches d;
    ASSERT_TRUE(ParseOptions("-e -x", d, "p.asm"));  // a minus sign keeps the default name
    EXPECT_TRUE(d.e && d.x);
    EXPECT_EQ(d.error_name, "");

    OptionSwitches e;
    EXPECT_FALSE(ParseOptions("x", e, "p.asm"));
    EXPECT_FALSE(ParseOptions("-z", e, "p.asm"));
    EXPECT_TRUE(ParseOptions("", e, "p.asm"));

    OptionSwitches r;  // the next word is the file name of a pending file option
    ASSERT_TRUE(ParseOptions("-r x", r, "p.asm"));
    EXPECT_TRUE(r.r && r.given_r);
    EXPECT_EQ(r.object_name, "x.rel");
}

TEST(Options, TableOfLetters) {
    std::string letters;
    for (const OptionRow& row : OptionTable()) {
        EXPECT_EQ(letters.find(row.letter), std::string::npos) << row.letter;
        EXPECT_EQ(FindOption(row.letter), &row);
        EXPECT_EQ(row.file_name == nullptr, row.extension.empty()) << row.letter;
        letters.push_back(row.letter);
    }
    EXPECT_EQ(FindOption('n'), nullptr);  // "n" turns an option off and is no option itself

    OptionSwitches o;
    DeriveFileNames("b:\"src\"\\prog.x", "b:src\\prog.x", o);
    EXPECT_EQ(o.error_name, "b:src\\prog.err");
    EXPECT_EQ(o.hex_name, "b:src\\prog.hex");
    EXPECT_EQ(o.listing_name, "b:src\\prog.prn");
    EXPECT_EQ(o.object_name, "b:src\\prog.rel");
    EXPECT_EQ(o.symbol_name, "b:src\\prog.sym");
    EXPECT_EQ(o.xref_name, "b:src\\prog.xrf");
    EXPECT_EQ(o.dependency_name, "b:src\\prog.d");
    EXPECT_EQ(o.image_name, "b:src\\prog.bin");
}

}  // namespace
}  // namespace tvx::testing
