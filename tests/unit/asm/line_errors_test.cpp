// The errors of a line on their own: the eleventh becomes "too many", label
// errors point at the line's start, and the caret and message lines.
#include <gtest/gtest.h>

#include <string>

#include "asm/error_tables.h"
#include "asm/outputs/line_errors.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

struct Errors {
    host::Console console = host::Console::captured();
    TestHeap heap{1 << 20};
    FileAccess files{console};
    SourceInput source{heap, files};
    LineErrors errors{source, files, console};
};

TEST(LineErrors, TheEleventhErrorOfALineIsTooMany) {
    Errors e;
    for (int i = 0; i < 12; ++i) e.errors.Record(kErrBadOperand, "x", 4);
    ASSERT_EQ(e.errors.Pending().size(), kMaxPendingErrors);
    EXPECT_EQ(e.errors.Pending()[9].number, kErrBadOperand);
    EXPECT_EQ(e.errors.Pending()[10].number, kErrTooManyOnLine);
    EXPECT_EQ(e.errors.Pending()[10].argument, "");
    EXPECT_TRUE(e.errors.Unflushed());
    EXPECT_EQ(e.errors.Total(), 0u);  // counted when the line lists them
    e.errors.CountPending();
    e.errors.ClearPending();
    EXPECT_EQ(e.errors.Total(), 11u);
    EXPECT_FALSE(e.errors.AnyPending());
    EXPECT_FALSE(e.errors.Unflushed());
}

TEST(LineErrors, LabelErrorsPointAtTheLineStart) {
    Errors e;
    e.errors.Record(kErrRedefined, {}, 9);
    e.errors.Record(kErrPhase, {}, 9);
    e.errors.Record(kErrMissingLabel, {}, 9);
    e.errors.Record(kErrOutOfRange, {}, 9);
    EXPECT_EQ(e.errors.Pending()[0].column, 0);
    EXPECT_EQ(e.errors.Pending()[1].column, 0);
    EXPECT_EQ(e.errors.Pending()[2].column, 0);
    EXPECT_EQ(e.errors.Pending()[3].column, 9);
}

TEST(LineErrors, CaretAndMessageLines) {
    AsmFolder folder;
    folder.Write("p.asm", "L1:\tLDA\t#1,Q\n");
    Errors e;
    e.source.OpenMain(folder.path("p.asm"));
    e.source.KeepLine();
    ASSERT_EQ(e.source.ReadFileLine(), 0);
    // The white space of the line is kept, every other character is a blank.
    EXPECT_EQ(e.errors.CaretLine(11), "   \t   \t   ^\n");
    EXPECT_EQ(e.errors.MessageLine(kErrMissingInserted, ","),
              folder.path("p.asm") + ": Line 1: Error 7:  Missing \",\" - Inserted\n");
    EXPECT_EQ(e.errors.MessageLine(kErrBadOperand, "Expecting X"),
              folder.path("p.asm") + ": Line 1: Error 6:  " + std::string(ErrorMessage(kErrBadOperand)) +
                  " - Expecting X\n");
}

}  // namespace
}  // namespace tvx::testing
