// The cross-reference file: header, use and definition lines with their
// letters and segment marks, external uses at the address of the reference.
#include <gtest/gtest.h>

#include <string>

#include "asm/outputs/xref_writer.h"
#include "asm_harness.h"
#include "host/console.h"
#include "tests/support/scratch_folder.h"

namespace tvx {
namespace {

using testing::AsmFolder;
using testing::RunResult;

// The name becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct XrefCase {
    const char* name;
    const char* source;
    const char* xref;  // the whole expected file
};

// The lines follow the order of recording, so a label's use in its own line's operand comes before
// its definition. An external use is placed at the operand and not at the opcode: with NOP at 0
// and JSR at 1, PUTC is used at 2, then by the two DW words at 4 and 6, which gives 8 bytes of
// code. An address without a mark is absolute, and absolute bytes leave both sizes in the header
// at 0.
const XrefCase kXrefCases[] = {
    {"LocalUseThenDefinition", "\tCSEG\nSTART:\tJMP START\n",
     "M t\t0003'\t0000\"\r\nl START\t0000'\r\nL START\t0000'\r\n"},
    {"PublicUseThenDefinition", "\tPUBLIC START\n\tCSEG\nSTART:\tJMP START\n",
     "M t\t0003'\t0000\"\r\ng START\t0000'\r\nG START\t0000'\r\n"},
    {"ExternalAtEachReference", "\tEXTRN PUTC\n\tCSEG\n\tNOP\n\tJSR PUTC\n\tDW PUTC,PUTC\n",
     "M t\t0008'\t0000\"\r\ng PUTC\t0002'\r\ng PUTC\t0004'\r\ng PUTC\t0006'\r\n"},
    {"AbsoluteNamesCutToSix", "ABCDEFGHIJKLMNOPQRST EQU 5\n\tDB ABCDEFGHIJKLMNOPQRST\n\tLDA $\n",
     "M t\t0000'\t0000\"\r\nL ABCDEF\t0005\r\nl ABCDEF\t0000\r\n"},
    {"DataLabelUsedInCode", "\tDSEG\nBUF:\tDS 2\n\tCSEG\n\tLDA BUF\n",
     "M t\t0003'\t0002\"\r\nL BUF\t0000\"\r\nl BUF\t0000'\r\n"},
};

class XrefFile : public ::testing::TestWithParam<XrefCase> {};

TEST_P(XrefFile, LinesAsWorkedOut) {
    AsmFolder folder;
    folder.Write("t.asm", GetParam().source);
    RunResult r = folder.run("t.asm", {"-x", "-nh", "-ns", "-nr"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<uint8_t> bytes = folder.Read("t.xrf");
    // The whole file is compared, so an extra line, a different order or a changed line ending
    // fails too.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), GetParam().xref);
}

INSTANTIATE_TEST_SUITE_P(Cases, XrefFile, ::testing::ValuesIn(kXrefCases),
                         [](const auto& test) { return std::string(test.param.name); });

// This plain test can share the suite's name because the table's tests are registered under
// Cases/XrefFile.
TEST(XrefFile, ModuleNameCutToSevenInTheHeader) {
    AsmFolder folder;
    folder.Write("t.asm", "\tTITLE 'x',,'LONGMODULE'\n\tNOP\n");
    folder.run("t.asm", {"-x", "-nh", "-ns"});
    std::vector<uint8_t> bytes = folder.Read("t.xrf");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "M LONGMOD\t0000'\t0000\"\r\n");
}

}  // namespace
}  // namespace tvx

namespace tvx {
namespace {

// The writer on its own: the module name cut to seven characters, the sizes,
// then a line per record; "$" and a missing symbol are never recorded.
TEST(XrefWriterComponent, WritesTheHeaderAndOneLinePerRecord) {
    tvkit_test::ScratchFolder folder;
    host::Console console = host::Console::captured();
    FileAccess files(console);
    XrefWriter xref(files);
    // The symbols are made by hand, so no assembly run is needed; PUTC's SymExternal flag is what
    // turns its letter into "g".
    SymbolTable symbols;
    SymbolRecord* location = symbols.InsertRecord("$", ReservedId::LocationCounter, 0, SymFixed, true);
    SymbolRecord* local = symbols.InsertRecord("COUNTER", ReservedId::None, 3, SymFixed, true);
    SymbolRecord* shared = symbols.InsertRecord("PUTC", ReservedId::None, 0, SymExternal, true);
    const std::string name = folder.path("m.xrf");
    ASSERT_TRUE(xref.Open(name, "MODULENAME", 0x1A, 0x102));
    // The last argument picks the letter's case: false writes a use in lower case, true a
    // definition in upper case.
    xref.Record(local, location, 3, SymCode, false);
    xref.Record(local, location, 3, SymCode, true);
    xref.Record(shared, location, 0x10, SymData, false);
    xref.Record(location, location, 0, 0, false);
    xref.Record(nullptr, location, 0, 0, false);
    // COUNTER's value is 3, yet FFFF is expected: the address comes from the argument, and flags
    // of 0 leave it without a segment mark.
    xref.Record(local, location, 0xFFFF, 0, true);
    xref.Close();
    EXPECT_EQ(folder.ReadText("m.xrf"), "M MODULEN\t001A'\t0102\"\r\n"
                                        "l COUNTE\t0003'\r\n"
                                        "L COUNTE\t0003'\r\n"
                                        "g PUTC\t0010\"\r\n"
                                        "L COUNTE\tFFFF\r\n");
}

}  // namespace
}  // namespace tvx
