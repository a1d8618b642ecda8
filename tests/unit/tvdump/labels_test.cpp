// --labels: final addresses from a map and the assemblers' cross-reference files,
// worked out by hand: a label's address is its module's base of its segment plus
// its offset; absolute labels keep their values.
#include <cstdlib>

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

// K, absolute in a relocatable module, is a constant: VICE would show it as an
// address, so it is left out unless asked for.
TEST_F(Labels, ViceLabelsByAddress) {
    RunResult r = Run({"--labels=vice", "main.map", "fill.xrf", "main.xrf", "sub.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "al C:0200 .START\n"
              "al C:0205 .LOOP\n"
              "al C:0220 .SUB\n"
              "al C:0222 .LOOP\n"
              "al C:0234 .BUF\n");
    EXPECT_EQ(r.err, std::string(kNotes) + "tvdump: note: 1 constant (EQU and =) left out; --constants lists them\n");
    // VICE is the default layout.
    EXPECT_EQ(Run({"--labels", "main.map", "fill.xrf", "main.xrf", "sub.xrf"}).out, r.out);
    r = Run({"--constants", "--labels", "main.map", "fill.xrf", "main.xrf", "sub.xrf"});
    EXPECT_EQ(r.out, "al C:0003 .K\n" + Run({"--labels", "main.map", "main.xrf", "sub.xrf"}).out);
    EXPECT_EQ(r.err, kNotes);
}

// An assembler refuses a second definition of LOOP: the first address keeps it.
TEST_F(Labels, PlainList) {
    RunResult r = Run({"--labels=plain", "main.map", "sub.xrf", "main.xrf", "fill.xrf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "K = $0003\n"
              "START = $0200\n"
              "LOOP = $0205\n"
              "SUB = $0220\n"
              "; left out, the name is defined above: LOOP = $0222\n"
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
    EXPECT_EQ(r.out, "K = $0003\nSTART = $0200\nLOOP = $0205\nSUB = $0220\n"
                     "; left out, the name is defined above: LOOP = $0222\nBUF = $0234\n");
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
    EXPECT_EQ(r.out, "TABLE = $1004\nLOOP12 = $2002\n; left out, the name is defined above: LOOP12 = $2006\n");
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
    RunResult r = Run({"--labels=plain", "sub.xrf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "K = $0003\n");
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

namespace tvdump_test {
namespace {

// An absolute program whose names are legal in the kit (and in a linker .sym) but
// not all of them in other assemblers or in VICE's monitor.
const char kOddSym[] =
    "FFFF \xF0rog\r\n"
    "0003 ??0000\r\n"
    "0010 K\r\n"
    "0200 LOOP\r\n"
    "0205 loop\r\n"
    "0210 LOOP\r\n"
    "0220 {BR}\r\n"
    "0221 X~Y\r\n"
    "0222 $MEMRY\r\n"
    "0230 A\r\n"
    "0231 LDA\r\n"
    "0232 bbr3\r\n"
    "0240 _X1\r\n"
    "0241 X1_Y\r\n"
    "0250 9A\r\n";

// ??0000 (a macro LOCAL), {BR}, X~Y, $MEMRY and 9A are no symbols of ca65, 64tass and
// acme; A is a register, LDA and BBR3 mnemonics; loop is LOOP to 64tass, which does
// not tell case apart by default; LOOP at 0210 is a second definition.
const char kOddPlain[] =
    "; left out, not a name that ca65, 64tass and acme all read: ??0000 = $0003\n"
    "K = $0010\n"
    "LOOP = $0200\n"
    "; left out, the name is defined above: loop = $0205\n"
    "; left out, the name is defined above: LOOP = $0210\n"
    "; left out, not a name that ca65, 64tass and acme all read: {BR} = $0220\n"
    "; left out, not a name that ca65, 64tass and acme all read: X~Y = $0221\n"
    "; left out, not a name that ca65, 64tass and acme all read: $MEMRY = $0222\n"
    "; left out, not a name that ca65, 64tass and acme all read: A = $0230\n"
    "; left out, not a name that ca65, 64tass and acme all read: LDA = $0231\n"
    "; left out, not a name that ca65, 64tass and acme all read: bbr3 = $0232\n"
    "_X1 = $0240\n"
    "X1_Y = $0241\n"
    "; left out, not a name that ca65, 64tass and acme all read: 9A = $0250\n";

class OddNames : public DumpTest {
protected:
    void SetUp() override {
        DumpTest::SetUp();
        WriteFile("prog.sym", std::string(kOddSym));
    }
};

TEST_F(OddNames, PlainWritesOnlyNamesTheAssemblersRead) {
    RunResult r = Run({"--labels=plain", "prog.sym"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kOddPlain);
}

// The file tvdump writes is included as it is into each assembler, in several of
// its CPU modes, and every name written has its value there.
TEST_F(OddNames, ThePlainFileIsIncludedByCa65And64tassAndAcme) {
    WriteFile("labels.inc", Run({"--labels=plain", "prog.sym"}).out);
    const char* names[][2] = {{"K", "$0010"}, {"LOOP", "$0200"}, {"_X1", "$0240"}, {"X1_Y", "$0241"}};
    std::string ca65 = "\t.include \"labels.inc\"\n", tass = ca65, acme = "\t!source \"labels.inc\"\n";
    for (auto& n : names) {
        ca65 += std::string("\t.assert ") + n[0] + " = " + n[1] + ", error, \"" + n[0] + "\"\n";
        tass += std::string("\t.cerror ") + n[0] + " != " + n[1] + ", \"" + n[0] + "\"\n";
        acme += std::string("\t!if ") + n[0] + " != " + n[1] + " { !error \"" + n[0] + "\" }\n";
    }
    WriteFile("t.s", ca65);
    WriteFile("t.asm", tass);
    WriteFile("t.a", acme);
    WriteFile("t65c02.a", "\t!cpu 65c02\n" + acme);
    WriteFile("tw.a", "\t!cpu w65c02\n" + acme);
    WriteFile("t6510.a", "\t!cpu 6510\n" + acme);
    struct Tool {
        const char* program;
        std::vector<std::string> commands;
    };
    const Tool tools[] = {
        {"ca65", {"ca65 t.s -o t.o", "ca65 --cpu 65C02 t.s -o t.o", "ca65 --cpu 6502X t.s -o t.o"}},
        {"64tass",
         {"64tass -q t.asm -o t.bin", "64tass -q --m65c02 t.asm -o t.bin", "64tass -q --mw65c02 t.asm -o t.bin",
          "64tass -q --mr65c02 t.asm -o t.bin", "64tass -q --m6502 t.asm -o t.bin"}},
        {"acme", {"acme -o t.bin t.a", "acme -o t.bin t65c02.a", "acme -o t.bin tw.a", "acme -o t.bin t6510.a"}},
    };
    int ran = 0;
    for (const Tool& tool : tools) {
        if (std::system((std::string("command -v ") + tool.program + " >/dev/null 2>&1").c_str()) != 0) continue;
        for (const std::string& command : tool.commands) {
            SCOPED_TRACE(command);
            EXPECT_EQ(std::system((command + " >out.txt 2>&1").c_str()), 0);
            ++ran;
        }
    }
    if (ran == 0) GTEST_SKIP() << "none of ca65, 64tass and acme is installed";
}

// VICE reads "." and a letter, "_", "@", "?" or ":", then those and digits.
TEST_F(OddNames, ViceLeavesOutNamesItsMonitorCannotRead) {
    RunResult r = Run({"--labels", "prog.sym"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "al C:0003 .??0000\n"
              "al C:0010 .K\n"
              "al C:0200 .LOOP\n"
              "al C:0205 .loop\n"
              "al C:0210 .LOOP\n"
              "al C:0230 .A\n"
              "al C:0231 .LDA\n"
              "al C:0232 .bbr3\n"
              "al C:0240 ._X1\n"
              "al C:0241 .X1_Y\n");
    EXPECT_EQ(r.err,
              "tvdump: note: LOOP names 2 addresses, all listed: $0200 (prog) $0210 (prog)\n"
              "tvdump: note: 4 names that VICE's monitor cannot read left out: .{BR} ($0220) .X~Y ($0221) "
              ".$MEMRY ($0222) .9A ($0250)\n");
}

// A map (or the linker's cross-reference file) alone gives bases but no labels.
TEST_F(Labels, AMapAloneSaysWhatIsMissing) {
    WriteFile("link.xrf", std::string("M main\t0200\t0230\r\nG START\t0200\r\n"));
    for (const char* map : {"link.xrf", "main.map"}) {
        RunResult r = Run({"--labels", map});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tvdump: " + std::string(map) +
                             " tells where the modules went, but no file gives their labels: give the modules' "
                             "cross-reference files (tvx6502 -x) too\n");
    }
}

// 1000 labels of 200-character names: the run holds the file and the names at once,
// more than one and a half times the file, so a budget of that size is spent.
TEST_F(Labels, NamesAreChargedToTheBudget) {
    std::string xrf = "M big\t0000'\t0000\"\r\n";
    for (int i = 0; i < 1000; ++i) xrf += "L " + std::string(196, 'N') + std::to_string(1000 + i) + "\t1000\r\n";
    WriteFile("big.xrf", xrf);
    RunResult r = Run({"--labels=plain", "big.xrf"}, xrf.size() * 3 / 2);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tvdump: out of memory\n");
    r = Run({"--labels=plain", "big.xrf"}, xrf.size() * 4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), 1000 * (200 + 9u));  // "NAME = $1000" and a line feed
}

}  // namespace
}  // namespace tvdump_test
