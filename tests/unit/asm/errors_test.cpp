// Errors as a run reports them: the eleventh on a line, the error file, one
// copy on a console listing, and the caret under a tab or at a label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm_harness.h"

namespace tvx::testing {
namespace {

// The thirteen values have no commas, so there are twelve places for an error. Ten are reported,
// error 24 takes the eleventh place and the rest are dropped. The summary counts error 24 too,
// hence 11 and not 10.
TEST(Errors, ElevenErrorsOnALineAndTheErrorFile) {
    AsmFolder folder;
    folder.Write("many.asm", "\tDB 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
    RunResult r = folder.run("many.asm", {"-e"});
    std::vector<uint8_t> err_file = folder.Read("many.err");
    std::string text(err_file.begin(), err_file.end());
    std::vector<std::string> errors = errors_of(text);
    ASSERT_EQ(errors.size(), 11u);
    EXPECT_EQ(errors[10], "24");
    EXPECT_NE(text.find("Error 24:  More than 10 errors on this line\r\n"), std::string::npos);
    EXPECT_EQ(r.err, "\r\n11 errors\r\n");
    EXPECT_NE(r.out.find("Writing " + folder.path("many.err")), std::string::npos);

    folder.Write("fine.asm", "\tNOP\n");
    RunResult fine = folder.run("fine.asm", {"-e"});
    // A run without errors leaves no error file, even though -e asks for one.
    EXPECT_FALSE(folder.exists("fine.err"));
    EXPECT_EQ(fine.out.find("Writing " + folder.path("fine.err")), std::string::npos);
}

TEST(Errors, ConsoleListingShowsEachErrorOnce) {
    AsmFolder folder;
    folder.Write("c.asm", "\tNOP 1\n");
    RunResult r = folder.run("c.asm", {"-c", "-nh", "-ns"});
    size_t first = r.out.find("Error 4:");
    ASSERT_NE(first, std::string::npos);
    // The second search starts just past the first hit, so a copy printed both in the listing and
    // as a console message would fail here.
    EXPECT_EQ(r.out.find("Error 4:", first + 1), std::string::npos);
    EXPECT_NE(r.out.find("\r\n     1 error\r\n"), std::string::npos);
}

TEST(Errors, CaretKeepsTabsAndLabelErrorsPointAtTheLineStart) {
    AsmFolder folder;
    folder.Write("c.asm", "L:\tNOP\nL:\tLDA\t#1 2\n");
    RunResult r = folder.run("c.asm", {"-nh", "-ns"});
    const std::string path = folder.path("c.asm");
    std::string listing = "0001 A901       L:\tLDA\t#1 2\r\n";
    // Sixteen blanks span the address and byte columns and two more cover "L:". The source's own
    // tabs are then repeated, which keeps the caret under the 2 at any tab width.
    listing += "                  \t   \t   ^\r\n" + path + ": Line 2: Error 4:  Extraneous characters on line\r\n";
    listing += "                ^\r\n" + path + ": Line 2: Error 13:  Attempt to redefine label\r\n\r\n";
    EXPECT_NE(r.out.find(listing), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tvx::testing
