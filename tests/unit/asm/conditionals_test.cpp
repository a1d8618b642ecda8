// Conditional assembly: which lines are assembled, labels on ELSE and ENDIF
// lines, IF NUL, IFDEF across the passes, one condition stack per file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/input/conditions.h"
#include "source_cases.h"

namespace tvx::testing {
namespace {

TEST(Conditionals, AssembleTheChosenLines) {
    const SourceCase cases[] = {
        {"\tIF 0\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n\tDB 3", "02 03", {}},
        {"\tIF 1\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n\tDB 3", "01 03", {}},
        {"\tIF 2-2\n\tDB 1\n\tENDIF", "", {}},
        // A nested IF 1 inside a skipped region assembles nothing, and its ENDIF does not end the outer region.
        {"\tIF 0\n\tIF 1\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n\tDB 3\n\tENDIF\n\tDB 4", "04", {}},
        {"\tIF 1\n\tIF 0\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n\tDB 3\n\tELSE\n\tDB 4\n\tENDIF", "02 03", {}},
        // Each further ELSE inverts again, without an error.
        {"\tIF 1\n\tDB 1\n\tELSE\n\tDB 2\n\tELSE\n\tDB 3\n\tENDIF", "01 03", {}},
        {"\tIF NUL\n\tDB 1\n\tENDIF\n\tIF NUL   ; only a comment\n\tDB 2\n\tENDIF\n\tIF NUL X\n\tDB 3\n\tENDIF",
         "01 02", {}},
        {"A1\tEQU 5\n\tIFDEF A1\n\tDB 1\n\tENDIF\n\tIFNDEF A1\n\tDB 2\n\tENDIF\n\tIFDEF NEVER\n\tDB 3\n\tENDIF",
         "01", {}},
        {"\tIFDEF LDA\n\tDB 1\n\tENDIF\n\tIFNDEF NEVER\n\tDB 2\n\tENDIF", "01 02", {}},
        // Open levels at the end of the file end silently.
        {"\tIF 0\n\tDB 1", "", {}},
    };
    for (const SourceCase& c : cases) check_source(c);
}

TEST(Conditionals, Errors) {
    const SourceCase cases[] = {
        {"\tELSE\n\tDB 1", "01", {"18"}},
        {"\tENDIF\n\tDB 1", "01", {"18"}},
        {"\tIF 1\n\tENDIF\n\tENDIF", "", {"18"}},
        // An IF without a value assembles its block.
        {"\tIF\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF", "01", {"6"}},
        {"\tIFDEF\n\tDB 1\n\tENDIF", "01", {"6"}},
        {"\tIF 1 2\n\tDB 1\n\tENDIF", "01", {"4"}},
        // Lines of a skipped region are not checked at all.
        {"\tIF 0\n\tLDA #\n\tFOO BAR\n\tENDIF", "", {}},
    };
    for (const SourceCase& c : cases) check_source(c);
}

TEST(Conditionals, LabelsOnElseAndEndifLines) {
    // A label on an ELSE or ENDIF line that ends a skipped part is defined; a
    // label on a line inside a skipped region is not.
    check_source({"\tIF 0\nL1\tELSE\n\tDB 1\nL2\tENDIF\n\tDW L1,L2", "01 00 00 01 00", {}});
    check_source({"\tIF 1\n\tDB 1\n\tELSE\n\tDB 2\nL3:\tENDIF\n\tDW L3", "01 01 00", {}});
    check_source({"\tIF 0\nL4\tIF 1\n\tENDIF\n\tENDIF\n\tDW L4", "00 00", {"12"}});
}

TEST(Conditionals, IfdefOfALaterLabelChangesBetweenThePasses) {
    // False in the first pass, true in the second: LATER moves by the byte.
    check_source({"\tIFDEF LATER\n\tDB 1\n\tENDIF\nLATER\tDB 2", "01 02", {"14"}});
    check_source({"\tIFNDEF LATER\n\tDB 1\n\tENDIF\nLATER\tDB 2", "02", {"14"}});
}

TEST(Conditionals, EachIncludedFileHasItsOwnLevels) {
    AsmFolder folder;
    folder.Write("endif.lib", "\tENDIF\n\tDB 1\n");
    folder.Write("open.lib", "\tIF 0\n\tDB 2\n");
    folder.Write("t.asm", "\tIF 1\n\tINCLUDE '" + folder.path("endif.lib") + "'\n\tDB 3\n\tENDIF\n" +
                              "\tINCLUDE '" + folder.path("open.lib") + "'\n\tDB 4\n\tIF 0\n\tDB 5\n\tENDIF\n");
    RunResult r = folder.run("t.asm", {"-r"});
    // The ENDIF of the included file has no IF there (error 18); the including
    // file's IF stays open until its own ENDIF. The open IF 0 of the second
    // file ends with that file.
    EXPECT_EQ(hex(placed_bytes(folder.Read("t.rel"))), "01 03 04");
    EXPECT_EQ(errors_of(r.out), std::vector<std::string>{"18"}) << r.out;
}



TEST(ConditionsComponent, ALevelRemembersTheStateAroundIt) {
    testing::TestHeap heap{uint64_t{1} << 30};
    Conditions c(heap);
    c.Push(false);  // IF 0 in an assembled region
    EXPECT_TRUE(c.Assembling());  // the IF line itself is assembled
    EXPECT_FALSE(c.AssemblingNext());
    c.EndStatement();
    EXPECT_FALSE(c.Assembling());
    c.Push(false);  // a level opened in the skipped region records that its region is skipped
    EXPECT_FALSE(c.EnclosingAssembled());
    c.Pop();
    EXPECT_TRUE(c.EnclosingAssembled());
    EXPECT_GT(heap.used(), 0u);
    c.Pop();
    EXPECT_FALSE(c.AnyOpen());
    EXPECT_EQ(heap.used(), 0u);
    c.Pop();  // nothing open: nothing happens
    EXPECT_EQ(heap.used(), 0u);
}

TEST(ConditionsComponent, ClearGivesBackEveryLevel) {
    testing::TestHeap heap{uint64_t{1} << 30};
    Conditions c(heap);
    for (int i = 0; i < 5; ++i) c.Push(i % 2 == 0);
    const uint64_t five = heap.used();
    EXPECT_EQ(five % 5, 0u);
    // A frame takes the levels away (they stay charged) and gives them back.
    IfStack saved = std::move(c.Levels());
    c.Levels().clear();
    EXPECT_FALSE(c.AnyOpen());
    c.Levels() = std::move(saved);
    EXPECT_EQ(c.Levels().size(), 5u);
    c.Clear();
    EXPECT_FALSE(c.AnyOpen());
    EXPECT_EQ(heap.used(), 0u);
}

}  // namespace
}  // namespace tvx::testing
