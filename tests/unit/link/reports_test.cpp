// Label reports and the map: multiple definitions, undefined labels, layouts of the sections.
#include "link_test_support.h"

namespace tvk_test {
namespace {

constexpr const char* kBanner = "\nTalvane Linker\nUniversal cross linker for PC-DOS v2.0 (TVK v2.02L)\n\n";

class ReportsTest : public LinkerTest {};

TEST_F(ReportsTest, MultiplyDefinedAndNineUndefinedLabelsGoToConsoleAndMap) {
    RelBuilder r;
    // The first definition counts: the map lists A as 0x0001, whatever the later modules give it.
    r.Module("ONE").Entry("A", AddressType::Absolute, 1);
    for (int i = 1; i <= 9; ++i) r.Chain("U" + std::to_string(i), AddressType::Absolute, 0);
    r.End();
    r.Module("TWO").Entry("A", AddressType::Absolute, 2).End();
    r.Module("THREE").Entry("A", AddressType::Absolute, 3).End();
    WriteFile("m.rel", r.File());
    EXPECT_EQ(link("m -m"), 1);
    // multi and undefined appear in the console text and in the map, but the map has one more line
    // end after each, so the two expected texts cannot be shared whole.
    const std::string multi =
        "\nMulti-Defined Labels:\n\n"
        "\tLabel:\tA\t\tDefined\t\tin Module:  ONE\n"
        "\tLabel:\tA\t\tRe-defined\tin Module:  TWO\n"
        "\tLabel:\tA\t\tRe-defined\tin Module:  THREE\n";
    // Eight names go on a line, so the ninth starts a second one. The map's list of labels has
    // three to a line instead.
    const std::string undefined = "\nUndefined Labels:\n\n\tU1\tU2\tU3\tU4\tU5\tU6\tU7\tU8\n\tU9\n";
    // The map is opened before the reports are printed, and with no segment in use the summary is
    // just its heading.
    EXPECT_EQ(out, crlf(std::string(kBanner) + "Reading m.rel\nWriting m.map\n" + multi + undefined +
                        "\nSegments used:\n\n\n"));
    EXPECT_EQ(err, crlf("\nError 9 -- Undefined or Multi-defined labels\n"));
    // The map is finished although the link fails; labels without a definition show **** for their
    // value.
    EXPECT_EQ(ReadFile("m.map"),
              crlf(multi + "\n" + undefined + "\n\nSegments used:\n\n" + "\n\n" +
                   "Modules:\n\n\tModule:\tONE\n\tModule:\tTWO\n\tModule:\tTHREE\n\n" +
                   "Labels:\n\n"
                   "\tA\t0x0001\t\tU1\t0x****\t\tU2\t0x****\n"
                   "\tU3\t0x****\t\tU4\t0x****\t\tU5\t0x****\n"
                   "\tU6\t0x****\t\tU7\t0x****\t\tU8\t0x****\n"
                   "\tU9\t0x****\t\n\n\n"));
    // The error ends the run before pass 2, after which the HEX and symbol files would be written.
    EXPECT_FALSE(exists("m.hex"));
    EXPECT_FALSE(exists("m.sym"));
}

// Label and module names come from REL files: control bytes in them are shown
// escaped on the console and in the map, never sent raw to a terminal.
TEST_F(ReportsTest, NamesInTheLabelReportsShowControlBytesEscaped) {
    RelBuilder r;
    // The module name is the terminal sequence that clears the screen, and a raw CR or LF in a
    // label would break up the lines of the report.
    r.Module("\x1B[2J").Entry("L\r", AddressType::Absolute, 1).Chain("U\n", AddressType::Absolute, 0).End();
    // 7F is the one control code above the printable ASCII range, so a test for values below 20
    // alone would miss it.
    r.Module("M\x7F").Entry("L\r", AddressType::Absolute, 2).End();
    WriteFile("m.rel", r.File());
    EXPECT_EQ(link("m -m"), 1);
    const std::string multi =
        "\nMulti-Defined Labels:\n\n"
        "\tLabel:\tL\\x0D\t\tDefined\t\tin Module:  \\x1B[2J\n"
        "\tLabel:\tL\\x0D\t\tRe-defined\tin Module:  M\\x7F\n";
    const std::string undefined = "\nUndefined Labels:\n\n\tU\\x0A\n";
    EXPECT_NE(out.find(crlf(multi + undefined)), std::string::npos) << out;
    // The match above covers the reports only; this also catches a raw ESC anywhere else in the
    // console text.
    EXPECT_EQ(out.find('\x1B'), std::string::npos);
    EXPECT_NE(ReadFile("m.map").find(crlf(multi + "\n" + undefined)), std::string::npos);
}

TEST_F(ReportsTest, SecondStartAddressIsReportedThenError7AfterTheSummary) {
    RelBuilder r;
    // Only an End with an address gives a start address. A bare End gives none, which is why
    // several modules can otherwise be linked without this conflict.
    r.Module("ONE", 1).Bytes({0xEA}).End(AddressType::CodeRelative, 0);
    r.Module("TWO", 1).Bytes({0xEA}).End(AddressType::Absolute, 0x1234);
    WriteFile("m.rel", r.File());
    EXPECT_EQ(link("m"), 1);
    // The conflict does not stop the run at once: CSEG is still allocated, with 1+1 bytes, and
    // shown in the summary.
    EXPECT_EQ(out, crlf(std::string(kBanner) + "Reading m.rel\n" +
                        "\nMulti-Defined Labels:\n\n"
                        "\tStart address\t\tDefined\t\tin Module:  ONE\n"
                        "\tStart address\t\tRe-defined\tin Module:  TWO\n"
                        "\nSegments used:\n\n\t CSEG  base: 0x0000  size: 0x0002\n\n"));
    EXPECT_EQ(err, crlf("\nError 7 -- Multiple start addresses\n"));
    EXPECT_FALSE(exists("m.map"));
}

TEST_F(ReportsTest, MapSectionsOfModulesBlocksAndSevenLabels) {
    RelBuilder r;
    // These two absolute bytes lie at 0020-0021 and the other module's byte at 0010, so the ASEG
    // line runs from 0010 to 0021: 0x12 bytes, with the gap counted.
    r.Module("ALL", 1, 2).Org(AddressType::Absolute, 0x20).Bytes({1, 2}).Common("BUF", 4).Common("TMP", 6);
    // Seven labels fill two lines of three and leave one over, which tests the end of an unfilled
    // line.
    for (int i = 1; i <= 7; ++i) r.Entry("L" + std::to_string(i), AddressType::Absolute, uint16_t(i));
    r.End();
    r.Module("ASEG").Org(AddressType::Absolute, 0x10).Bytes({3}).End();
    // DSEG is 2+3 bytes, so this module's part starts at 0025; COMMON is 4+6, so TMP starts at
    // 002C. A module's entry in the map leaves out the segments it does not use.
    r.Module("DATA", 0, 3).End();
    WriteFile("m.rel", r.File());
    ASSERT_EQ(link("m -m -nh -ns"), 0) << err;
    // ASEG 0010-0021: CSEG at 0022, DSEG at 0023, COMMON at 0028.
    EXPECT_EQ(ReadFile("m.map"),
              crlf("\nSegments used:\n\n"
                   "\t ASEG  base: 0x0010  size: 0x0012\n"
                   "\t CSEG  base: 0x0022  size: 0x0001\n"
                   "\t DSEG  base: 0x0023  size: 0x0005\n"
                   "\tCOMMON base: 0x0028  size: 0x000A\n"
                   "\n\nModules:\n\n"
                   "\tModule:\tALL\t ASEG  base: 0x0020  size: 0x0002\n"
                   "\t\t\t CSEG  base: 0x0022  size: 0x0001\n"
                   "\t\t\t DSEG  base: 0x0023  size: 0x0002\n\n"
                   "\tModule:\tASEG\t ASEG  base: 0x0010  size: 0x0001\n\n"
                   "\tModule:\tDATA\t DSEG  base: 0x0025  size: 0x0003\n\n\n"
                   "Common blocks:\n\n"
                   "\tBlock:\tBUF\t base: 0x0028  size: 0x0004\n\n"
                   "\tBlock:\tTMP\t base: 0x002C  size: 0x0006\n\n\n"
                   "Labels:\n\n"
                   "\tL1\t0x0001\t\tL2\t0x0002\t\tL3\t0x0003\n"
                   "\tL4\t0x0004\t\tL5\t0x0005\t\tL6\t0x0006\n"
                   "\tL7\t0x0007\t\n\n\n"));
}

}  // namespace
}  // namespace tvk_test
