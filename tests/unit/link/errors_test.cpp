// The one error routine: its numbered messages, warnings that return and errors that end the run.
#include "host/fatal.h"
#include "link/context.h"
#include "link_test_support.h"

namespace tvk_test {
namespace {

// Each number is reported twice to a fresh context, first as a warning, which must return, then as
// a fatal error, which must throw FatalExit with status 1. F and G are the two arguments, so the
// table also shows which messages use both, one or none.
TEST(ErrorsTest, EveryNumberHasItsMessage) {
    // Numbers outside the list, here 20 and 0, fall back to the text of number 12.
    const std::pair<unsigned, const char*> table[] = {
        {1, "** Out of Memory **\a"},
        {2, "Cannot open:  F"},
        {3, "Close error on:  F"},
        {4, "No file(s) to link"},
        {5, "F is not a proper .REL file"},
        {6, "Unimplemented link item in F"},
        {7, "Multiple start addresses"},
        {8, "F areas overlap"},
        {9, "Undefined or Multi-defined labels"},
        {10, "Nothing linked"},
        {11, "Invalid link item (RPN)F"},
        {12, "TVK is confused"},
        {13, "Unwritable segment (F) accessed in File:  G"},
        {14, "Broken chain in File:  F"},
        {15, "File:  F different on pass 2"},
        {16, "F space overflow"},
        {17, "F does not fit below 0x10000"},
        {18, "F bytes overlap at 0xG in the image"},
        {19, "F byte at 0xG is outside the image range"},
        {20, "TVK is confused"},
        {0, "TVK is confused"},
    };
    for (const auto& [number, text] : table) {
        host::Console console = host::Console::captured();
        tvk::Context ctx(console, host::HeapBudget::kDefaultLimit);
        tvk::ReportLinkerError(ctx, number, false, {"F", "G"});
        EXPECT_EQ(console.ErrText(), crlf("\nWarning " + std::to_string(number) + " -- " + text + "\n"));
        try {
            tvk::ReportLinkerError(ctx, number, true, {"F", "G"});
            // Needed because the check after the try block would also pass if the routine printed
            // the error and then returned.
            ADD_FAILURE() << "a fatal error returned";
        } catch (const host::FatalExit& e) {
            EXPECT_EQ(e.status(), 1);
        }
        // The start of the line is enough here, as the warning has already been compared in full.
        EXPECT_NE(console.ErrText().find(crlf("\nError " + std::to_string(number) + " -- ")), std::string::npos);
    }
}

}  // namespace
}  // namespace tvk_test
