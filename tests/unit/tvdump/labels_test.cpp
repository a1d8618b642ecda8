// --labels: final addresses from a map and the assemblers' cross-reference files,
// worked out by hand: a label's address is its module's base of its segment plus
// its offset; absolute labels keep their values.
#include "tests/unit/tvdump/dump_fixture.h"

namespace tvdump_test {
namespace {

// main: CSEG 0200 (0020 bytes), DSEG 0230 (0010); sub: CSEG 0220 (0010), no DSEG.
const char kMap[] =
    "\r\nSegments used:\r\n\r\n"
    "\t CSEG  base: 0x0200  size: 0x0030\r\n"
    "\t DSEG  base: 0x0230  size: 0x0010\r\n"
    "\r\n\r\nModules:\r\n\r\n"
    "\tModule:\tmain\t CSEG  base: 0x0200  size: 0x0020\r\n"
    "\t\t\t DSEG  base: 0x0230  size: 0x0010\r\n"
    "\r\n"
    "\tModule:\tsub\t CSEG  base: 0x0220  size: 0x0010\r\n"
    "\r\n\r\n"
    "Labels:\r\n\r\n\tSTART\t0x0200\t\tSUB\t0x0220\r\n\r\n\r\n";

// Uses (l, g) are not labels; definitions (L, G) are, with ' for CSEG and " for DSEG.
const char kMainXrf[] =
    "M main\t0020'\t0010\"\r\n"
    "L K\t0003\r\n"
    "l START\t0000'\r\n"
    "G START\t0000'\r\n"
    "L LOOP\t0005'\r\n"
    "l LOOP\t0007'\r\n"
    "L BUF\t0004\"\r\n";
const char kSubXrf[] =
    "M sub\t0010'\t0000\"\r\n"
    "G SUB\t0000'\r\n"
    "L LOOP\t0002'\r\n"
    "L K\t0003\r\n";
const char kFillXrf[] = "M fill\t0008'\t0000\"\r\nL FILL\t0000'\r\n";

class Labels : public DumpTest {
protected:
    void SetUp() override {
        DumpTest::SetUp();
        WriteFile("main.map", std::string(kMap));
        WriteFile("main.xrf", std::string(kMainXrf));
        WriteFile("sub.xrf", std::string(kSubXrf));
        WriteFile("fill.xrf", std::string(kFillXrf));
    }
};

const char kNotes[] =
    "tvdump: fill.xrf: module fill is not in the map; its labels are left out\n"
    "tvdump: note: LOOP names 2 addresses, all listed: $0205 (main) $0222 (sub)\n";

TEST_F(Labels, ViceLabelsByAddress) {
    RunResult r = Run({"--labels=vice", "main.map", "fill.xrf", "main.xrf", "sub.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "al C:0003 .K\n"
              "al C:0200 .START\n"
              "al C:0205 .LOOP\n"
              "al C:0220 .SUB\n"
              "al C:0222 .LOOP\n"
              "al C:0234 .BUF\n");
    EXPECT_EQ(r.err, kNotes);
    // VICE is the default layout.
    EXPECT_EQ(Run({"--labels", "main.map", "fill.xrf", "main.xrf", "sub.xrf"}).out, r.out);
}

TEST_F(Labels, PlainList) {
    RunResult r = Run({"--labels=plain", "main.map", "sub.xrf", "main.xrf", "fill.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "K = $0003\n"
              "START = $0200\n"
              "LOOP = $0205\n"
              "SUB = $0220\n"
              "LOOP = $0222\n"
              "BUF = $0234\n");
}

// The kit's layout: per module in link order, "FFFF" with bit 7 set on the first letter.
TEST_F(Labels, SymLayoutPerModule) {
    RunResult r = Run({"--labels=sym", "sub.xrf", "main.xrf", "main.map"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "FFFF \xED" "ain\n"
              "0003 K\n"
              "0200 START\n"
              "0205 LOOP\n"
              "0234 BUF\n"
              "FFFF \xF3ub\n"
              "0003 K\n"
              "0220 SUB\n"
              "0222 LOOP\n");
}

// The linker's own .xrf (-x) gives the bases too: "M name\tCSEG base\tDSEG base".
TEST_F(Labels, LinkerXrefInPlaceOfTheMap) {
    WriteFile("link.xrf", std::string("M main\t0200\t0230\r\nG START\t0200\r\nM sub\t0220\t0240\r\ng START\t0221\r\n"));
    RunResult r = Run({"--labels=plain", "link.xrf", "main.xrf", "sub.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "K = $0003\nSTART = $0200\nLOOP = $0205\nSUB = $0220\nLOOP = $0222\nBUF = $0234\n");
}

// A module name folded to upper case by the linker's -u still finds its file.
TEST_F(Labels, FoldedModuleNamesMatch) {
    std::string map(kMap);
    map.replace(map.find("main\t CSEG"), 4, "MAIN");
    WriteFile("main.map", map);
    RunResult r = Run({"--labels=plain", "main.map", "main.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "K = $0003\nSTART = $0200\nLOOP = $0205\nBUF = $0234\n");
}

// Two modules of one name (the same source linked twice): the files take them in order.
TEST_F(Labels, ModulesOfOneNameTakeTheirFilesInOrder) {
    WriteFile("twice.map", std::string("\r\nSegments used:\r\n\r\n\t CSEG  base: 0x1000  size: 0x0020\r\n\r\n\r\n"
                                       "Modules:\r\n\r\n"
                                       "\tModule:\tsub\t CSEG  base: 0x1000  size: 0x0010\r\n\r\n"
                                       "\tModule:\tsub\t CSEG  base: 0x1010  size: 0x0010\r\n\r\n\r\n"));
    WriteFile("b.xrf", std::string(kSubXrf));
    RunResult r = Run({"--labels=sym", "twice.map", "sub.xrf", "b.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "FFFF \xF3ub\n0003 K\n1000 SUB\n1002 LOOP\nFFFF \xF3ub\n0003 K\n1010 SUB\n1012 LOOP\n");
}

// LOOP1234 and LOOP1235 are one name in a cross-reference file: both addresses are
// listed, with a note. The module's ASEG line comes first in the map, its CSEG line
// on the next line.
TEST_F(Labels, NamesCutToSixCharactersAreAllListed) {
    WriteFile("abs.map", std::string("\r\nSegments used:\r\n\r\n"
                                     "\t ASEG  base: 0x1000  size: 0x0010\r\n"
                                     "\t CSEG  base: 0x2000  size: 0x0008\r\n\r\n\r\n"
                                     "Modules:\r\n\r\n"
                                     "\tModule:\tmix\t ASEG  base: 0x1000  size: 0x0010\r\n"
                                     "\t\t\t CSEG  base: 0x2000  size: 0x0008\r\n\r\n\r\n"));
    WriteFile("mix.xrf", std::string("M mix\t0008'\t0000\"\r\n"
                                     "L LOOP12\t0002'\r\n"
                                     "L LOOP12\t0006'\r\n"
                                     "L TABLE\t1004\r\n"));
    RunResult r = Run({"--labels=plain", "abs.map", "mix.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TABLE = $1004\nLOOP12 = $2002\nLOOP12 = $2006\n");
    EXPECT_EQ(r.err, "tvdump: note: LOOP12 names 2 addresses, all listed: $2002 (mix) $2006 (mix)\n");
}

TEST_F(Labels, AnOutOfDateFileIsBadInput) {
    std::string xrf(kSubXrf);
    xrf.replace(xrf.find("0010'"), 4, "0012");
    WriteFile("sub.xrf", xrf);
    RunResult r = Run({"--labels=plain", "main.map", "main.xrf", "sub.xrf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "K = $0003\nSTART = $0200\nLOOP = $0205\nBUF = $0234\n");
    EXPECT_EQ(r.err, "tvdump: sub.xrf: module sub has code size 0x0012 and data size 0x0000, the map 0x0010 and "
                     "0x0000; is one of the files out of date?\n");
}

// An absolute program needs no map: the assembler's .xrf or .sym holds final values.
TEST_F(Labels, AbsoluteProgramsFromTheAssemblersFiles) {
    WriteFile("prog.xrf", std::string("M prog\t0000'\t0000\"\r\nL START\t1000\r\nl START\t1003\r\nL LOOP\t1003\r\n"));
    WriteFile("prog.sym", std::string("FFFF \xF0rog\r\n1000 START\r\n1003 LOOP\r\n1010 TABLE\r\n"));
    RunResult r = Run({"--labels", "prog.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "al C:1000 .START\nal C:1003 .LOOP\n");
    r = Run({"--labels=sym", "prog.sym"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "FFFF \xF0rog\n1000 START\n1003 LOOP\n1010 TABLE\n");
}

TEST_F(Labels, RelocatableLabelsNeedTheMap) {
    RunResult r = Run({"--labels", "sub.xrf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "al C:0003 .K\n");
    EXPECT_EQ(r.err, "tvdump: sub.xrf: module sub has relocatable labels; give the linker's map too\n");
}

TEST_F(Labels, FilesOfOtherKindsAreBadInput) {
    WriteFile("junk.txt", std::string("hello\n"));
    WriteFile("bad.xrf", std::string("M main\t0020'\t0010\"\r\nL K\r\nX Y\t0001\r\n"));
    RunResult r = Run({"--labels", "junk.txt", "missing.map", "bad.xrf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tvdump: junk.txt: not a map, cross-reference or symbol file of the kit\n"
              "tvdump: cannot open missing.map\n"
              "tvdump: bad.xrf: line 2: a line that is not as the assembler writes it\n"
              "tvdump: bad.xrf: line 3: a line that is not as the assembler writes it\n");
}

}  // namespace
}  // namespace tvdump_test
