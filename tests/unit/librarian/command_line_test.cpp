// The librarian's command line beyond the usage text: --help, --version and -q.
#include "host/version.h"
#include "librarian_fixture.h"

namespace tvr_test {
namespace {

class CommandLineTest : public LibrarianTest {};

TEST_F(CommandLineTest, HelpAndVersionAsTheOnlyArgument) {
    RunResult help = tvr({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage:\ttvr [d:]library[.ext] command...\r\n", 0), 0u) << help.out;
    for (const char* command : {"-a file...", "-d module...", "-e module...", "-e *", "-i module file...",
                                "-r module [file...]", "-m ", "-q ", "-f file", "--help ", "--version "})
        EXPECT_NE(help.out.find(std::string("\r\n  ") + command), std::string::npos) << command;

    RunResult version = tvr({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tvr (tvkit) " + std::string(host::KitVersion()) + ", TVR v1.11L\r\n");

    // With a command after it, --help is a library name as before.
    RunResult library = tvr({"--help", "-m"});
    EXPECT_EQ(library.status, 0);
    EXPECT_NE(library.out.find("New library:  --help.rel"), std::string::npos) << library.out;
}

TEST_F(CommandLineTest, QuietLeavesOutTheBannerAndProgressLines) {
    WriteFile("a.rel", RelFile({ModuleBytes("A", {1})}));
    WriteFile("b.rel", RelFile({ModuleBytes("B", {2})}));
    RunResult build = tvr({"lib", "-a", "a", "-q", "b"});  // the current command goes on after -q
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(build.out, "");
    EXPECT_EQ(build.err, "");
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({ModuleBytes("A", {1}), ModuleBytes("B", {2})}));

    // The listing is asked for and stays; extracting says nothing.
    RunResult listed = tvr({"lib", "-m", "-eB", "-q"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "\r\nModules in library:\r\n\r\nA       B       \r\n\r\n");
    EXPECT_TRUE(exists("B.rel"));

    // Errors stay.
    RunResult error = tvr({"lib", "-q", "-d", "Z"});
    EXPECT_EQ(error.status, 255);
    EXPECT_EQ(error.out, "");
    EXPECT_EQ(error.err, "\r\nError 6 -- Module \"Z\" is not in the library\r\n");

    // In a command file -q counts from where it stands.
    WriteText("cmds.tvr", "-d A\r\n-q -d B\r\n");
    RunResult from_file = tvr({"lib", "-f", "cmds"});
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out.rfind(kBanner + "\r\nReading lib.rel\r\n", 0), 0u) << from_file.out;
    EXPECT_EQ(from_file.out.find("Reconstructing"), std::string::npos) << from_file.out;
}

}  // namespace
}  // namespace tvr_test
