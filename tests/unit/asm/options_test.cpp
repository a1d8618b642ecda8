// The option words of the command line: letters, n, file names in the word
// or the next one, the option table, and the names derived from the source.
#include <gtest/gtest.h>

#include <string>

#include "asm/options.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

TEST(Options, SwitchesAndFileNames) {
    OptionSwitches o;
    ASSERT_TRUE(ParseOptions("-nhx", o, "p.asm"));
    EXPECT_FALSE(o.hex);
    EXPECT_TRUE(o.xref);
    EXPECT_TRUE(o.hex_given);

    OptionSwitches a;
    ASSERT_TRUE(ParseOptions("-xh", a, "p.asm"));  // h is the name of the cross-reference file
    EXPECT_EQ(a.xref_name, "h.xrf");
    EXPECT_TRUE(a.hex);
    EXPECT_FALSE(a.hex_given);

    OptionSwitches b;
    ASSERT_TRUE(ParseOptions("-e file -p\tlist.txt -nnh -r", b, "p.asm"));
    EXPECT_EQ(b.error_name, "file.err");
    EXPECT_EQ(b.listing_name, "list.txt");
    EXPECT_TRUE(b.hex && b.hex_given && b.rel && b.rel_given && b.error_file && b.listing_file);

    OptionSwitches c;
    ASSERT_TRUE(ParseOptions("-e-x -C -nw -s -l", c, "p.asm"));
    EXPECT_EQ(c.error_name, "-x.err");
    EXPECT_TRUE(c.console_listing && !c.warnings && c.printer_listing && c.symbol && c.symbol_given);

    OptionSwitches d;
    ASSERT_TRUE(ParseOptions("-e -x", d, "p.asm"));  // a minus sign keeps the default name
    EXPECT_TRUE(d.error_file && d.xref);
    EXPECT_EQ(d.error_name, "");

    OptionSwitches e;
    EXPECT_FALSE(ParseOptions("x", e, "p.asm"));
    EXPECT_FALSE(ParseOptions("-z", e, "p.asm"));
    EXPECT_TRUE(ParseOptions("", e, "p.asm"));

    OptionSwitches r;  // the next word is the file name of a pending file option
    ASSERT_TRUE(ParseOptions("-r x", r, "p.asm"));
    EXPECT_TRUE(r.rel && r.rel_given);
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

    // --help has one line for each row, in the table's order: "[file]" and the
    // default extension for an option that names a file, neither for a switch.
    const std::string_view help = HelpText();
    size_t after = 0;
    for (const OptionRow& row : OptionTable()) {
        const std::string head = std::string("\n  -[n]") + row.letter + " ";
        const size_t at = help.find(head);
        ASSERT_NE(at, std::string_view::npos) << row.letter;
        EXPECT_GT(at, after) << row.letter;
        after = at;
        // The option's text, up to the next option (it may go on over lines).
        const std::string_view text = help.substr(at + 1, help.find("\n  -", at + 1) - at - 1);
        EXPECT_EQ(text.substr(head.size() - 1, 6) == "[file]", row.file_name != nullptr) << text;
        if (row.file_name) {
            EXPECT_NE(text.find("(" + std::string(row.extension) + ")"), std::string_view::npos) << text;
        }
    }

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
