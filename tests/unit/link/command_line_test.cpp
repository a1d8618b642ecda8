// The linker's command line beyond the usage text: --help, --version and -q.
#include "host/version.h"
#include "link/linker.h"
#include "link_test_support.h"

namespace tvk_test {
namespace {

constexpr const char* kBanner = "\nTalvane Linker\nUniversal cross linker for PC-DOS v2.0 (TVK v2.02L)\n";

class CommandLineTest : public LinkerTest {
protected:
    // MAIN calls PUTC of the module IO.
    void WriteProgram() {
        RelBuilder main;
        main.Module("MAIN", 3).Bytes({0x20, 0x00, 0x00}).Chain("PUTC", AddressType::CodeRelative, 1).End();
        WriteFile("main.rel", main.File());
        RelBuilder io;
        io.Module("IO", 1).Entry("PUTC", AddressType::CodeRelative, 0).Bytes({0x60}).End();
        WriteFile("io.rel", io.File());
    }
};

TEST_F(CommandLineTest, HelpAndVersionAsTheOnlyArgument) {
    ASSERT_EQ(link("--help"), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.rfind("Usage:\ttvk [option(s)] [d:]filename[.ext]...\r\n", 0), 0u) << out;
    // One line per option letter of the usage text, and the new ones.
    for (const char* option : {"-l file", "-i file", "-[n]h [file]", "-[n]m [file]", "-[n]s [file]", "-[n]x [file]",
                               "-[n]a ", "-[n]c [hex]", "-[n]d [hex]", "-[n]o [hex]", "-[n]v [data][:bit]", "-[n]y ",
                               "-[n]u ", "-[n]q ", "-f file", "--help ", "--version "})
        EXPECT_NE(out.find(std::string("\r\n  ") + option), std::string::npos) << option;

    ASSERT_EQ(link("--version"), 0);
    EXPECT_EQ(out, "tvk (tvkit) " + std::string(host::KitVersion()) + ", TVK v2.02L\r\n");
    EXPECT_EQ(err, "");

    // Beside other arguments they stay what they were: option words ("-" is
    // ignored, h takes "elp" as the HEX file's name).
    EXPECT_EQ(link("--help x"), 1);
    EXPECT_EQ(out, crlf(std::string(kBanner) + "\nReading x.rel\n"));
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  x.rel\n"));
}

TEST_F(CommandLineTest, QuietLeavesOutTheBannerProgressAndSegmentSummary) {
    WriteProgram();
    ASSERT_EQ(link("main io -q -m"), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(exists("main.hex"));
    EXPECT_TRUE(exists("main.sym"));
    // The map still has the summary.
    EXPECT_NE(ReadFile("main.map").find(crlf("\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0004\n")),
              std::string::npos);
    const std::string quiet_map = ReadFile("main.map");
    ASSERT_EQ(link("main io -m"), 0);
    EXPECT_EQ(ReadFile("main.map"), quiet_map);

    // Errors and the label reports stay.
    ASSERT_EQ(link("main -q"), 1);
    EXPECT_EQ(out, crlf("\nUndefined Labels:\n\n\tPUTC\n"));
    EXPECT_EQ(err, crlf("\nError 9 -- Undefined or Multi-defined labels\n"));

    // -nq turns it off again; a usage error shows the banner as always.
    ASSERT_EQ(link("main io -qnq"), 0);
    EXPECT_EQ(out.rfind(crlf(kBanner), 0), 0u);
    EXPECT_EQ(link("-q -z"), 1);
    EXPECT_EQ(out, crlf(kBanner));
    // A command file may say -q too.
    WriteText("quiet.tvk", "main io\r\n-q\r\n");
    ASSERT_EQ(link("-f quiet"), 0);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tvk_test
