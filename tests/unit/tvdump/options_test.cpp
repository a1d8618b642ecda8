// The command line: usage errors, --help, --version and the default extension.
#include "tests/unit/tvdump/dump_fixture.h"
#include "tvdump/options.h"

namespace tvdump_test {
namespace {

// Each fixture test hands an argument list to Run and checks the exit status together with what
// came out on the two streams. Usage errors give status 2 with nothing on standard output, while
// help and version give status 0. The last test needs no fixture, since it calls RelFileName
// directly on strings.
class Options : public DumpTest {};

// The message is the middle of the first error line, without the program's name before it or the
// hint after it.
struct UsageCase {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(Options, UsageErrorsPointAtHelp) {
    const UsageCase cases[] = {
        {{}, "no input files"},
        {{"--bogus", "x"}, "unknown option --bogus"},
        {{"-m", "x"}, "unknown option -m"},
        {{"--items=3", "x"}, "--items takes no value"},
        {{"--summary", "--items", "x"}, "--items cannot be combined with the option before it"},
        {{"--labels=gdb", "x"}, "unknown label format gdb (vice, plain or sym)"},
        {{"--json", "--labels", "x"}, "--json does not go with --labels"},
        {{"--hex", "--summary", "x"}, "--hex goes with --items only"},
        {{"--summary"}, "no input files"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.message);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("tvdump: ") + c.message + "\nTry 'tvdump --help' for more information.\n");
    }
}

TEST_F(Options, HelpAndVersion) {
    RunResult r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the very start, so this pins the usage line and
    // leaves the rest of the help free to change.
    EXPECT_EQ(r.out.rfind("Usage: tvdump [--items [--hex] | --summary] [--json] file...\n", 0), 0u);
    EXPECT_EQ(r.err, "");
    r = Run({"x", "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "tvdump 1.0 (tvkit)\n");
}

// "--" ends the options, so a file may begin with "-".
TEST_F(Options, DoubleDashEndsTheOptions) {
    // The single byte 0x9E is a whole library without modules, so the summary is just the file's
    // name.
    WriteFile("-odd.rel", std::vector<uint8_t>{0x9E});
    RunResult r = Run({"--summary", "--", "-odd"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "-odd.rel\n");
}

// A dot in a directory, as in x.y/prog, is no extension, and a backslash separates parts as a
// slash does. The bare dot of "a." counts as one, so nothing is added.
TEST(RelFileName, AddsTheDefaultExtensionToTheLastPartOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"prog", "prog.rel"},     {"prog.lib", "prog.lib"},       {"x.y/prog", "x.y/prog.rel"},
        {"lib\\defs", "lib\\defs.rel"}, {"../a/b.rel", "../a/b.rel"}, {"a.", "a."},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tvdump::RelFileName(in), out) << in;
}

}  // namespace
}  // namespace tvdump_test
