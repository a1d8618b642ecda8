// Malformed input: reported with the file, the module and the byte, with everything
// before the fault still shown and a non-zero status.
#include <cstdio>
#include <filesystem>

#include "tests/unit/tvdump/dump_fixture.h"

namespace tvdump_test {
namespace {

using objfmt::AddressType;
using objfmt::ItemWriter;
using objfmt::LinkItemCode;

class Damaged : public DumpTest {};

// The file of ALL and TWO cut short at several points (bits as in modules_test.cpp).
struct CutCase {
    const char* what;
    size_t length;  // bytes kept
    std::vector<std::string> args;
    const char* out;
    const char* err;
};

const CutCase kCuts[] = {
    // The bits end at 0x17F, inside the COMMON-relative word that starts at bit 0x173.
    // PUB has been named but not yet given a value.
    {"inside an item", 0x30, {"all"},
     "all.rel\n"
     "  module ALL\n"
     "    offset      0x00000000\n"
     "    code size   0x0010\n"
     "    data size   0x0004\n"
     "    common      BLK      0x0008\n"
     "    public      PUB      no value\n"
     "    library     LIB\n"
     "  error       byte 0x0000002E (bit 0x00000173): not a proper .REL file: the file ends inside an item\n",
     "tvdump: all.rel: module ALL, byte 0x0000002E (bit 0x00000173): not a proper .REL file: "
     "the file ends inside an item\n"},
    // Behind ALL: the first module is whole; the file lacks its EndFile.
    {"between the modules", 0x68, {"--summary", "all"},
     "all.rel\n"
     "  ALL      0x00000000  0x00000068  PUB\n"
     "  error       byte 0x00000068 (bit 0x00000340): not a proper .REL file: the file ends without EndFile\n",
     "tvdump: all.rel: byte 0x00000068 (bit 0x00000340): not a proper .REL file: "
     "the file ends without EndFile\n"},
    // In the middle of TWO's EndModule (byte 0x7B holds its last bits).
    {"in the second module", 0x7B, {"--summary", "all"},
     "all.rel\n"
     "  ALL      0x00000000  0x00000068  PUB\n"
     "  TWO      0x00000068              BITV\n"
     "  error       byte 0x00000078 (bit 0x000003C2): not a proper .REL file: the file ends inside an item\n",
     "tvdump: all.rel: module TWO, byte 0x00000078 (bit 0x000003C2): not a proper .REL file: "
     "the file ends inside an item\n"},
};

TEST_F(Damaged, CutShort) {
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = AllFile();
        bytes.resize(c.length);
        WriteFile("all.rel", bytes);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Damaged, CutInsideAnItemShownAsItems) {
    std::vector<uint8_t> bytes = AllFile();
    bytes.resize(0x30);
    WriteFile("all.rel", bytes);
    RunResult r = Run({"--items", "all"});
    EXPECT_EQ(r.status, 1);
    // The items up to the last one read whole, then the fault.
    const std::string all(kAllItems);
    const std::string before = all.substr(0, all.find("    0x00000173"));
    EXPECT_EQ(r.out, "all.rel\n" + before +
                         "  error       byte 0x0000002E (bit 0x00000173): not a proper .REL file: the file ends "
                         "inside an item\n");
}

// Each module: ProgramName M (18 bits) and DefineProgramSize CSEG 0004 (25 bits), so
// the first item of the case starts at bit 43 (0x2B, byte 5); then what the case adds.
struct FaultCase {
    const char* what;
    void (*emit)(ItemWriter&);
    uint32_t bit;
    const char* kind;
    const char* detail;
};

void Prefix(ItemWriter& w) {
    w.NameItem(LinkItemCode::ProgramName, "M");
    w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 0x0004);
}

void Value(ItemWriter& w) { w.RpnValueItem(AddressType::Absolute, 1); }  // 42 bits

const FaultCase kFaults[] = {
    {"second ProgramName", [](ItemWriter& w) { w.NameItem(LinkItemCode::ProgramName, "M"); }, 0x2B,
     "not a proper .REL file", "a second ProgramName"},
    {"second DefineProgramSize",
     [](ItemWriter& w) { w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 4); }, 0x2B,
     "not a proper .REL file", "a second DefineProgramSize"},
    {"EndFile inside a module", [](ItemWriter& w) { w.EndFile(); }, 0x2B, "not a proper .REL file",
     "EndFile inside a module"},
    {"operator on an empty stack", [](ItemWriter& w) { w.RpnOperatorItem(objfmt::RpnOperator::Add); }, 0x2B,
     "invalid link item (RPN)", "operator + on an empty stack"},
    {"two-operand operator on one entry",
     [](ItemWriter& w) {
         Value(w);
         w.RpnOperatorItem(objfmt::RpnOperator::Subtract);
     },
     0x2B + 42, "invalid link item (RPN)", "operator - on a stack of one entry"},
    {"entry left under StoreWord",
     [](ItemWriter& w) {
         Value(w);
         Value(w);
         w.RpnOperatorItem(objfmt::RpnOperator::StoreWord);
     },
     0x2B + 84, "invalid link item (RPN)", "entries left under store-word: 1"},
    {"33rd push",
     [](ItemWriter& w) {
         for (int i = 0; i < 33; ++i) Value(w);
     },
     0x2B + 32 * 42, "invalid link item (RPN)", "a push beyond 32 entries"},
    {"extension type 5",
     [](ItemWriter& w) {
         w.Special(LinkItemCode::ExtensionItem);
         w.Name("5x");
     },
     0x2B, "unimplemented link item", "extension type 0x35"},
    {"extension count 0 reads one character",
     [](ItemWriter& w) {
         w.Special(LinkItemCode::ExtensionItem);
         w.Name("");
         w.bits().Put(8, 'A');
     },
     0x2B, "unimplemented link item", "an RpnOperator with a count of 1"},
    // The linker looks at the stack before the operator code: a code above 6 wants two
    // entries, so codes above 11 are first stack faults; with two entries the code.
    {"RpnOperator code 12 on two entries",
     [](ItemWriter& w) {
         Value(w);
         Value(w);
         w.Special(LinkItemCode::ExtensionItem);
         w.Name("A\x0C");
     },
     0x2B + 84, "unimplemented link item", "RPN operator code 0x0C"},
    {"RpnOperator code 12 on one entry",
     [](ItemWriter& w) {
         Value(w);
         w.Special(LinkItemCode::ExtensionItem);
         w.Name("A\x0C");
     },
     0x2B + 42, "invalid link item (RPN)", "operator code 0x0C on a stack of one entry"},
    {"RpnOperator code 0xFF on an empty stack",
     [](ItemWriter& w) {
         w.Special(LinkItemCode::ExtensionItem);
         w.Name("A\xFF");
     },
     0x2B, "invalid link item (RPN)", "operator code 0xFF on an empty stack"},
    {"RpnOperator code 0 on one entry",
     [](ItemWriter& w) {
         Value(w);
         w.Special(LinkItemCode::ExtensionItem);
         w.Name(std::string("A\x00", 2));
     },
     0x2B + 42, "unimplemented link item", "RPN operator code 0x00"},
    {"RpnValue of type 4",
     [](ItemWriter& w) {
         w.Special(LinkItemCode::ExtensionItem);
         w.Name(std::string("C\x04\x00\x00", 4));
     },
     0x2B, "not a proper .REL file", "an RpnValue of address type 0x04"},
    {"RpnValue of three characters",
     [](ItemWriter& w) {
         w.Special(LinkItemCode::ExtensionItem);
         w.Name(std::string("C\x00\x00", 3));
     },
     0x2B, "not a proper .REL file", "an RpnValue with a count of 3"},
    {"stack not empty at EndModule",
     [](ItemWriter& w) {
         Value(w);
         w.EndModule(AddressType::Absolute, 0);
     },
     0x2B + 42, "not a proper .REL file", "RPN entries left at EndModule: 1"},
    {"COMMON-relative word with no block",
     [](ItemWriter& w) { w.RelocatableWord(AddressType::CommonRelative, 0); }, 0x2B, "not a proper .REL file",
     "a COMMON-relative word with no COMMON block selected"},
    {"COMMON-relative start with no block", [](ItemWriter& w) { w.EndModule(AddressType::CommonRelative, 0); },
     0x2B, "not a proper .REL file", "a COMMON-relative start address with no COMMON block selected"},
    {"chain link on a byte never placed",
     [](ItemWriter& w) { w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 2, "X"); },
     0x2B, "broken chain", "the chain of X: a chain link at CSEG 0x0002, where no item placed a byte"},
    {"chain link outside the code",
     [](ItemWriter& w) { w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 3, "X"); },
     0x2B, "not a proper .REL file", "the chain of X: a chain link at CSEG 0x0003 outside the module's CSEG (size 0x0004)"},
    // The bytes 00 20 at CSEG 0 link to ASEG 0x2000 (two bytes of 9 bits: the chain
    // head at 0x3D); the module loads no absolute byte, so that lies outside its ASEG.
    {"ASEG chain link in a module without ASEG",
     [](ItemWriter& w) {
         w.AbsoluteByte(0x00);
         w.AbsoluteByte(0x20);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0, "X");
     },
     0x3D, "not a proper .REL file",
     "the chain of X: a chain link at ASEG 0x2000 outside the module's ASEG (it loads no absolute bytes)"},
    // SetLocationCounter ASEG 0x1000 (25 bits) and two bytes: the head at 0x2B + 43.
    {"ASEG chain link outside the module's range",
     [](ItemWriter& w) {
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1000);
         w.AbsoluteByte(0xEA);
         w.AbsoluteByte(0xEA);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::Absolute, 0x2000, "X");
     },
     0x2B + 43, "not a proper .REL file",
     "the chain of X: a chain link at ASEG 0x2000 outside the module's ASEG (0x1000, size 0x0002)"},
    // The same range: a word at its last byte does not lie wholly inside it.
    {"ASEG chain link on the range's last byte",
     [](ItemWriter& w) {
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1000);
         w.AbsoluteByte(0xEA);
         w.AbsoluteByte(0xEA);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::Absolute, 0x1001, "X");
     },
     0x2B + 43, "not a proper .REL file",
     "the chain of X: a chain link at ASEG 0x1001 outside the module's ASEG (0x1000, size 0x0002)"},
    // Inside the range (0x1000 to 0x1004) but on a byte never loaded: a broken chain.
    {"ASEG chain link on a byte never placed",
     [](ItemWriter& w) {
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1000);
         w.AbsoluteByte(0xEA);
         w.AddressItem(LinkItemCode::SetLocationCounter, AddressType::Absolute, 0x1004);
         w.AbsoluteByte(0xEA);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::Absolute, 0x1002, "X");
     },
     0x2B + 68, "broken chain", "the chain of X: a chain link at ASEG 0x1002, where no item placed a byte"},
    // The word at CSEG 0 links to CSEG 0: 19 bits, so ChainExternal starts at 0x3E.
    {"chain that loops",
     [](ItemWriter& w) {
         w.RelocatableWord(AddressType::CodeRelative, 0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0, "X");
     },
     0x3E, "broken chain", "the chain of X: the chain comes back to its link at CSEG 0x0000"},
    // Two chains through one word (CSEG 0, which ends the chain with 00 00).
    {"chains that share a link",
     [](ItemWriter& w) {
         w.AbsoluteByte(0);
         w.AbsoluteByte(0);
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0, "X");
         w.AddressNameItem(LinkItemCode::ChainExternal, AddressType::CodeRelative, 0, "Y");
     },
     0x2B + 18 + 36, "broken chain", "the chain of Y: the link at CSEG 0x0000 belongs to another chain"},
    // Five bytes into a CSEG of four: the fifth (bit 43 + 4 * 9 = 0x4F) is the fault,
    // found at EndModule; the public named after it is not shown.
    {"byte outside the code",
     [](ItemWriter& w) {
         for (int i = 0; i < 5; ++i) w.AbsoluteByte(0xEA);
         w.NameItem(LinkItemCode::EntrySymbol, "LATE");
         w.EndModule(AddressType::Absolute, 0);
     },
     0x4F, "not a proper .REL file", "a byte placed outside the module's CSEG (size 0x0004)"},
    {"offset fix-up on a word never placed",
     [](ItemWriter& w) {
         w.AddressItem(LinkItemCode::ExternalPlusOffset, AddressType::Absolute, 5);
         w.EndModule(AddressType::Absolute, 0);
     },
     0x2B, "not a proper .REL file", "an offset fix-up at CSEG 0x0000, where no item placed a word"},
};

TEST_F(Damaged, EachFaultIsReportedWhereItIs) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.what);
        WriteFile("bad.rel", Rel([&](ItemWriter& w) {
                      Prefix(w);
                      c.emit(w);
                      w.EndModule(AddressType::Absolute, 0);
                      w.EndFile();
                  }));
        RunResult r = Run({"bad"});
        EXPECT_EQ(r.status, 1);
        char where[80];
        std::snprintf(where, sizeof where, "byte 0x%08X (bit 0x%08X): ", c.bit / 8, c.bit);
        const std::string line = std::string(where) + c.kind + ": " + c.detail + "\n";
        EXPECT_EQ(r.err, "tvdump: bad.rel: module M, " + line);
        EXPECT_EQ(r.out.rfind("bad.rel\n  module M\n    offset      0x00000000\n", 0), 0u) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - line.size() - 14), "  error       " + line);
        EXPECT_EQ(r.out.find("LATE"), std::string::npos);
    }
}

// Bits: DefineProgramSize (25), then EndModule at bit 25 = 0x19.
TEST_F(Damaged, AModuleWithoutProgramName) {
    WriteFile("bad.rel", Rel([](ItemWriter& w) {
                  w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 0x0004);
                  w.EndModule(AddressType::Absolute, 0);
                  w.EndFile();
              }));
    RunResult r = Run({"bad"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "bad.rel\n"
              "  module at 0x00000000\n"
              "    offset      0x00000000\n"
              "    code size   0x0004\n"
              "  error       byte 0x00000003 (bit 0x00000019): not a proper .REL file: a module without ProgramName\n");
    EXPECT_EQ(r.err, "tvdump: bad.rel: module at 0x00000000, byte 0x00000003 (bit 0x00000019): "
                     "not a proper .REL file: a module without ProgramName\n");
}

// The files after a malformed one are still shown; one that cannot be read is reported.
TEST_F(Damaged, LaterFilesAreStillShown) {
    WriteFile("all.rel", AllFile());
    WriteFile("bad.rel", std::vector<uint8_t>{0x84});
    // A device would feed bytes without end; only regular files are read.
    std::filesystem::create_symlink("/dev/zero", "zero.rel");
    RunResult r = Run({"--summary", "bad", "missing", "zero", "all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "bad.rel\n"
              "  error       byte 0x00000000 (bit 0x00000000): not a proper .REL file: the file ends inside an item\n"
              "all.rel\n"
              "  ALL      0x00000000  0x00000068  PUB\n"
              "  TWO      0x00000068  0x00000014  BITV\n");
    EXPECT_EQ(r.err,
              "tvdump: bad.rel: byte 0x00000000 (bit 0x00000000): not a proper .REL file: the file ends inside an item\n"
              "tvdump: cannot open missing.rel\n"
              "tvdump: cannot open zero.rel\n");
}

TEST_F(Damaged, JsonCarriesTheFault) {
    std::vector<uint8_t> bytes = AllFile();
    bytes.resize(0x68);
    WriteFile("all.rel", bytes);
    RunResult r = Run({"--json", "--summary", "all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("      \"end_of_file\": null,\n"
                         "      \"error\": {\"byte\": 104, \"bit\": 832, \"module\": null, \"kind\": "
                         "\"not a proper .REL file\", \"detail\": \"the file ends without EndFile\"}\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Damaged, TheHeapBudgetEndsARunawayInput) {
    WriteFile("all.rel", AllFile());
    RunResult r = Run({"--items", "all"}, 2000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tvdump: out of memory\n");
}

}  // namespace
}  // namespace tvdump_test
