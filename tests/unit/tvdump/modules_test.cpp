// The REL modes on hand-made modules, compared byte for byte.
//
// Bits of the module ALL (worked out from the item lengths: an absolute byte is 9 bits,
// a relocatable word 19, a special item 7 plus 18 for an address field plus 3 + 8 per
// character for a name field):
//   0x000 ProgramName ALL (34)          0x022 EntrySymbol PUB (34)
//   0x044 RequestLibrarySearch LIB (34) 0x066 DefineCommonSize 0008 BLK (52)
//   0x09A SelectCommonBlock BLK (34)    0x0BC DefineDataSize 0004 (25)
//   0x0D5 DefineProgramSize 0010 (25)   0x0EE SetLocationCounter CSEG 0 (25)
//   0x107 A9  0x110 word DSEG 2  0x123 20  0x12C 00  0x135 00  0x13E 4C
//   0x147 word CSEG 4  0x15A ExternalPlusOffset (25)  0x173 word COMMON 2
//   0x186 ExternalMinusOffset (25)  0x19F word CSEG 0
//   0x1B2 RpnExternal EXT (42)  0x1DC RpnValue (42)  0x206 Add (26)  0x220 HighByte (26)
//   0x23A StoreByte (26)  0x254 00  0x25D SetLocationCounter ASEG 1000  0x276 EA
//   0x27F SetLocationCounter DSEG 0  0x298 01  0x2A1 ChainAddress (25)
//   0x2BA DefineEntryPoint PUB (52)  0x2EE ChainExternal EXT (52)  0x322 EndModule (25)
// 0x322 + 25 = 827 bits, so the module fills 104 bytes (0x68); EndModule takes 30 bits
// with its fill. TWO starts at bit 0x340: ProgramName (34), DefineCommonSize of the BIT
// space (7 + 18 + 3 + 8 = 36) at 0x362, DefineEntryPoint BITV (60) at 0x386, EndModule
// at 0x3C2, which ends at bit 0x3DB: byte 0x7C holds the EndFile item (bit 0x3E0).
#include "tests/unit/tvdump/dump_fixture.h"

namespace tvdump_test {
namespace {

using objfmt::AddressType;
using objfmt::LinkItemCode;

class Modules : public DumpTest {
protected:
    void SetUp() override {
        DumpTest::SetUp();
        WriteFile("all.rel", AllFile());
    }
};

TEST_F(Modules, DefaultViewShowsWhatEachModuleHolds) {
    RunResult r = Run({"all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "all.rel\n"
              "  module ALL\n"
              "    offset      0x00000000\n"
              "    length      0x00000068\n"
              "    code size   0x0010\n"
              "    data size   0x0004\n"
              "    common      BLK      0x0008\n"
              "    public      PUB      CSEG   0x0006\n"
              "    external    EXT      CSEG   0x0007  CSEG   0x0004\n"
              "    library     LIB\n"
              "    start       CSEG   0x0000\n"
              "  module TWO\n"
              "    offset      0x00000068\n"
              "    length      0x00000014\n"
              "    common      BIT      0x0004\n"
              "    public      BITV     COMMON 0x0001 in BIT\n"
              "    start       none\n"
              "  end of file at 0x0000007C\n");
}

TEST_F(Modules, ItemsShowEveryItemWithItsBitOffset) {
    RunResult r = Run({"--items", "all.rel"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "all.rel\n" + std::string(kAllItems));
}

// ProgramName ALL and the first bits of EntrySymbol: 1000010 011 01000001 01001100
// 01001100, then 10 of the next item: bytes 84 D0 53 13 20. EndFile is the byte 9E.
TEST_F(Modules, HexAddsTheBytesThatHoldEachItem) {
    RunResult r = Run({"--hex", "all"});
    EXPECT_EQ(r.status, 0);
    std::string first = "    0x00000000  ProgramName          ALL";
    first.append(4 + 12 + 21 + 28 - first.size(), ' ');
    EXPECT_NE(r.out.find(first + "84 D0 53 13 20\n"), std::string::npos) << r.out;
    std::string last = "  0x000003E0  EndFile";
    last.append(2 + 12 + 21 + 28 - last.size(), ' ');
    EXPECT_NE(r.out.find(last + "9E\n"), std::string::npos) << r.out;
}

TEST_F(Modules, SummaryGivesOneLinePerModule) {
    WriteFile("lib.rel", Rel([](objfmt::ItemWriter& w) {
                  EmitAll(w);
                  w.NameItem(LinkItemCode::ProgramName, "THREE");
                  w.NameItem(LinkItemCode::EntrySymbol, "A1");
                  w.NameItem(LinkItemCode::EntrySymbol, "B2");
                  w.EndModule(AddressType::Absolute, 0);
                  w.EndFile();
              }));
    RunResult r = Run({"--summary", "lib"});
    EXPECT_EQ(r.status, 0);
    // THREE: 50 + 26 + 26 + 25 bits = 127, 16 bytes from 0x68.
    EXPECT_EQ(r.out,
              "lib.rel\n"
              "  ALL      0x00000000  0x00000068  PUB\n"
              "  THREE    0x00000068  0x00000010  A1  B2\n");
}

TEST_F(Modules, JsonGivesTheSameContent) {
    WriteFile("two.rel", Rel([](objfmt::ItemWriter& w) {
                  EmitTwo(w);
                  w.EndFile();
              }));
    RunResult r = Run({"--json", "two"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\n"
              "  \"files\": [\n"
              "    {\n"
              "      \"file\": \"two.rel\",\n"
              "      \"modules\": [\n"
              "        {\n"
              "          \"name\": \"TWO\",\n"
              "          \"offset\": 0,\n"
              "          \"length\": 20,\n"
              "          \"code_size\": null,\n"
              "          \"data_size\": null,\n"
              "          \"commons\": [\n"
              "            {\"name\": \"BIT\", \"size\": 4}\n"
              "          ],\n"
              "          \"publics\": [\n"
              "            {\"name\": \"BITV\", \"segment\": \"COMMON\", \"value\": 1, \"block\": \"BIT\"}\n"
              "          ],\n"
              "          \"externals\": [],\n"
              "          \"libraries\": [],\n"
              "          \"start\": null\n"
              "        }\n"
              "      ],\n"
              "      \"end_of_file\": 20,\n"
              "      \"error\": null\n"
              "    }\n"
              "  ]\n"
              "}\n");
}

TEST_F(Modules, JsonItemsCarryTheirFields) {
    WriteFile("two.rel", Rel([](objfmt::ItemWriter& w) {
                  EmitTwo(w);
                  w.EndFile();
              }));
    RunResult r = Run({"--json", "--items", "--hex", "two"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"items\": [\n"
                         "            {\"bit\": 0, \"bits\": 34, \"item\": \"ProgramName\", \"name\": \"TWO\", "
                         "\"bytes\": \"84D515D3E2\"}"),
              std::string::npos)
        << r.out;
}

// A name with a blank, a control character and a byte above 0x7F stays one column.
TEST_F(Modules, OddNamesAreShownEscaped) {
    WriteFile("odd.rel", Rel([](objfmt::ItemWriter& w) {
                  w.NameItem(LinkItemCode::ProgramName, std::string("A B\x01\xC1\\", 6));
                  w.EndModule(AddressType::Absolute, 0);
                  w.EndFile();
              }));
    RunResult r = Run({"--summary", "odd"});
    EXPECT_EQ(r.out, "odd.rel\n  A\\x20B\\x01\\xC1\\\\ 0x00000000  0x0000000B\n");
    r = Run({"--summary", "--json", "odd"});
    EXPECT_NE(r.out.find("\"name\": \"A B\\u0001\xC3\x81\\\\\""), std::string::npos) << r.out;
}

// The 48 bytes of demo.rel from the worked example of docs/rel-format.md, with its
// bit counts: 42, 50, 25, 25, 25, six bytes of 9, 68, 60, 25 (374 bits), then EndFile
// in byte 47.
TEST_F(Modules, TheWorkedExampleOfTheFormatPage) {
    WriteFile("demo.rel", std::vector<uint8_t>{
                              0x85, 0x19, 0x19, 0x5B, 0x5B, 0xE0, 0x55, 0x35, 0x44, 0x15, 0x25, 0x49,
                              0x40, 0x00, 0x04, 0xD4, 0x18, 0x02, 0x5A, 0x00, 0x00, 0xA9, 0x20, 0x88,
                              0x00, 0x00, 0x03, 0x04, 0x74, 0x00, 0x02, 0xA9, 0xAA, 0x20, 0xA9, 0x2A,
                              0x46, 0x40, 0xC0, 0x22, 0x82, 0xAA, 0xA2, 0x1C, 0xE4, 0x00, 0x00, 0x9E});
    RunResult r = Run({"demo", "--items"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "demo.rel\n"
              "  module demo\n"
              "    0x00000000  ProgramName          demo\n"
              "    0x0000002A  EntrySymbol          START\n"
              "    0x0000005C  DefineDataSize       ASEG   0x0000\n"
              "    0x00000075  DefineProgramSize    CSEG   0x0006\n"
              "    0x0000008E  SetLocationCounter   CSEG   0x0000\n"
              "    0x000000A7  AbsoluteByte         0xA9\n"
              "    0x000000B0  AbsoluteByte         0x41\n"
              "    0x000000B9  AbsoluteByte         0x20\n"
              "    0x000000C2  AbsoluteByte         0x00\n"
              "    0x000000CB  AbsoluteByte         0x00\n"
              "    0x000000D4  AbsoluteByte         0x60\n"
              "    0x000000DD  DefineEntryPoint     CSEG   0x0000  START\n"
              "    0x00000121  ChainExternal        CSEG   0x0003  PUTC\n"
              "    0x0000015D  EndModule            CSEG   0x0000\n"
              "  0x00000178  EndFile\n");
    r = Run({"demo"});
    EXPECT_EQ(r.out,
              "demo.rel\n"
              "  module demo\n"
              "    offset      0x00000000\n"
              "    length      0x0000002F\n"
              "    code size   0x0006\n"
              "    data size   0x0000\n"
              "    public      START    CSEG   0x0000\n"
              "    external    PUTC     CSEG   0x0003\n"
              "    start       CSEG   0x0000\n"
              "  end of file at 0x0000002F\n");
}

TEST_F(Modules, AnEmptyLibraryIsTheEndFileByteAlone) {
    WriteFile("empty.rel", std::vector<uint8_t>{0x9E, 0x55, 0xAA});
    RunResult r = Run({"empty"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "empty.rel\n  end of file at 0x00000000\n");
}

}  // namespace
}  // namespace tvdump_test
