// The linking pass: loads, pending stores, RPN expressions, chains, fix-ups, $MEMRY and its errors.
#include <cstdio>
#include <functional>

#include "link/context.h"
#include "link_test_support.h"

namespace tvk_test {
namespace {

// An extension item written field by field, so that malformed counts and types can be made.
void RawExtension(RelBuilder& r, unsigned count, std::initializer_list<uint8_t> chars) {
    r.w.Special(LinkItemCode::ExtensionItem);
    // The count is a 3-bit field and is not checked against the number of bytes that follow, so a
    // case can make the two disagree or give a count that the item type does not allow.
    r.w.bits().Put(3, static_cast<uint16_t>(count));
    for (uint8_t c : chars) r.w.bits().Put(8, c);
}

// Most tests build one module, link it at a fixed base and compare the complete HEX file, so a
// stray byte or record fails them as well as a wrong value.
class LinkPassTest : public LinkerTest {
protected:
    // Links one module "M" built by `body` at CSEG base 0100; returns the status.
    int LinkModule(const std::function<void(RelBuilder&)>& body, const std::string& options = "",
                   uint16_t cseg_size = 0x20) {
        RelBuilder r;
        r.Module("M", cseg_size);
        // The body runs between Module and End, with the location counter at the start of CSEG.
        // Its first byte therefore lands at 0100.
        body(r);
        r.End();
        WriteFile("m.rel", r.File());
        return link("m -c 100 -ns " + options);
    }
    std::string hex() { return ReadFile("m.hex"); }
};

// The end record of a program without a start address. With one, the record carries it: see the
// test of the HEX records.
constexpr const char* kEnd = ":00000001FF\r\n";

TEST_F(LinkPassTest, PendingStoresReplacePlaceholdersAndRelocatableWords) {
    ASSERT_EQ(LinkModule([](RelBuilder& r) {
                  // The store comes before the bytes it is meant for. It waits at the location
                  // counter, and the value replaces what is loaded there next, low byte first: 34
                  // 12.
                  r.w.RpnValueItem(AddressType::Absolute, 0x1234);
                  r.w.RpnOperatorItem(RpnOperator::StoreWord);
                  r.Bytes({0, 0});
                  r.w.RpnValueItem(AddressType::Absolute, 0x00AB);
                  // A byte store replaces only the first of the two bytes, so the 77 behind it
                  // stays.
                  r.w.RpnOperatorItem(RpnOperator::StoreByte);
                  r.Bytes({0, 0x77});
                  // The value is relocated when it is pushed: 0010 in CSEG becomes 0110. It also
                  // replaces a relocatable word, so nothing of the 5555 is left.
                  r.w.RpnValueItem(AddressType::CodeRelative, 0x0010);
                  r.w.RpnOperatorItem(RpnOperator::StoreWord);
                  r.w.RelocatableWord(AddressType::CodeRelative, 0x5555);
              }),
              0)
        << err;
    EXPECT_EQ(hex(), HexRecord(0x0100, {0x34, 0x12, 0xAB, 0x77, 0x10, 0x01}) + kEnd);
}

struct OperatorCase {
    // Pushed from left to right, so the last one is the right-hand operand: {3, 5} with Subtract
    // is 3 - 5 = FFFE.
    std::vector<uint16_t> pushes;
    RpnOperator op;
    uint16_t result;
};

TEST_F(LinkPassTest, OperatorsWorkModulo65536) {
    // Results keep their low 16 bits: 1234 * 10 = 12340 becomes 2340. Operands are unsigned, so
    // 8000 / 2 is 4000 and not a negative number.
    const OperatorCase cases[] = {
        {{0x1234}, RpnOperator::HighByte, 0x0012}, {{0x1234}, RpnOperator::LowByte, 0x0034},
        {{0x1234}, RpnOperator::Not, 0xEDCB},      {{0x0001}, RpnOperator::Negate, 0xFFFF},
        {{3, 5}, RpnOperator::Subtract, 0xFFFE},   {{0xFFFF, 2}, RpnOperator::Add, 0x0001},
        {{0x1234, 0x10}, RpnOperator::Multiply, 0x2340}, {{0xFFFF, 0xFFFF}, RpnOperator::Multiply, 0x0001},
        {{100, 7}, RpnOperator::Divide, 14},       {{0x8000, 2}, RpnOperator::Divide, 0x4000},
        {{100, 7}, RpnOperator::Modulo, 2},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(int(c.op));
        ASSERT_EQ(LinkModule([&](RelBuilder& r) {
                      for (uint16_t v : c.pushes) r.w.RpnValueItem(AddressType::Absolute, v);
                      r.w.RpnOperatorItem(c.op);
                      // The store takes the result off again; an entry left on the stack would
                      // make the module end with an error.
                      r.w.RpnOperatorItem(RpnOperator::StoreWord);
                      r.Bytes({0, 0});
                  }),
                  0)
            << err;
        EXPECT_EQ(hex(), HexRecord(0x0100, {uint8_t(c.result & 0xFF), uint8_t(c.result >> 8)}) + kEnd);
    }
}

TEST_F(LinkPassTest, DivisionByZeroWarnsAndKeepsTheDividend) {
    for (RpnOperator op : {RpnOperator::Divide, RpnOperator::Modulo}) {
        ASSERT_EQ(LinkModule([&](RelBuilder& r) {
                      r.w.RpnValueItem(AddressType::Absolute, 5);
                      r.w.RpnValueItem(AddressType::Absolute, 0);
                      r.w.RpnOperatorItem(op);
                      r.w.RpnOperatorItem(RpnOperator::StoreByte);
                      r.Bytes({0});
                  }),
                  0);
        // The address is the location counter, where the result is going to be stored. It is a
        // warning only: the link goes on and 5 is written.
        EXPECT_EQ(err, crlf("\nWarning 11 -- Invalid link item (RPN) -- Divide by zero at 0x0100\n"));
        EXPECT_EQ(hex(), HexRecord(0x0100, {5}) + kEnd);
    }
}

struct ErrorCase {
    const char* title;
    std::function<void(RelBuilder&)> body;
    const char* options;
    // The complete error output but for the line ends around it, so a case also shows that no
    // second message follows.
    const char* message;
};

const ErrorCase kErrorCases[] = {
    {"33rd push",
     [](RelBuilder& r) {
         // The stack holds 32 entries, and the 33rd push is refused at once.
         for (int i = 0; i < 33; ++i) r.w.RpnValueItem(AddressType::Absolute, uint16_t(i));
     },
     "", "Error 11 -- Invalid link item (RPN)"},
    {"32 pushes are fine but stay on the stack",
     [](RelBuilder& r) {
         // All 32 pushes are taken. The error comes from the entries still there when the module
         // ends, which is why it has another number than the case above.
         for (int i = 0; i < 32; ++i) r.w.RpnValueItem(AddressType::Absolute, uint16_t(i));
     },
     "", "Error 5 -- m.rel is not a proper .REL file"},
    {"operator on an empty stack", [](RelBuilder& r) { r.w.RpnOperatorItem(RpnOperator::Not); }, "",
     "Error 11 -- Invalid link item (RPN)"},
    {"two-operand operator on one entry",
     [](RelBuilder& r) {
         r.w.RpnValueItem(AddressType::Absolute, 1);
         r.w.RpnOperatorItem(RpnOperator::Add);
     },
     "", "Error 11 -- Invalid link item (RPN)"},
    {"store with an entry left under it",
     [](RelBuilder& r) {
         // A store needs exactly one entry. The 2 could be stored, but the 1 below it would be
         // left over.
         r.w.RpnValueItem(AddressType::Absolute, 1);
         r.w.RpnValueItem(AddressType::Absolute, 2);
         r.w.RpnOperatorItem(RpnOperator::StoreByte);
     },
     "", "Error 11 -- Invalid link item (RPN)"},
    {"operator code 12",
     [](RelBuilder& r) {
         r.w.RpnValueItem(AddressType::Absolute, 1);
         r.w.RpnValueItem(AddressType::Absolute, 2);
         // With two operands on the stack the code itself is looked at and found unknown, which is
         // error 6.
         RawExtension(r, 2, {'A', 12});
     },
     "", "Error 6 -- Unimplemented link item in m.rel"},
    {"operator item of count 3", [](RelBuilder& r) { RawExtension(r, 3, {'A', 1, 0}); }, "",
     "Error 6 -- Unimplemented link item in m.rel"},
    {"extension type D", [](RelBuilder& r) { RawExtension(r, 1, {'D'}); }, "",
     "Error 6 -- Unimplemented link item in m.rel"},
    {"extension type 5 is refused while scanning", [](RelBuilder& r) { RawExtension(r, 1, {'5'}); }, "",
     "Error 6 -- Unimplemented link item in m.rel"},
    {"value item of count 3", [](RelBuilder& r) { RawExtension(r, 3, {'C', 0, 1}); }, "",
     "Error 5 -- m.rel is not a proper .REL file"},
    {"value item of type 4", [](RelBuilder& r) { RawExtension(r, 4, {'C', 4, 1, 0}); }, "",
     "Error 5 -- m.rel is not a proper .REL file"},
    {"CommonRelative value without a block", [](RelBuilder& r) { r.w.RpnValueItem(AddressType::CommonRelative, 1); },
     "", "Error 5 -- m.rel is not a proper .REL file"},
    {"external the linker does not know", [](RelBuilder& r) { r.w.RpnExternalItem("NOSUCH"); }, "",
     "Error 5 -- m.rel is not a proper .REL file"},
    {"DSEG byte in extended-space mode",
     [](RelBuilder& r) {
         // The same store into DSEG is accepted without -v; in extended-space mode the segment can
         // be laid out but not loaded.
         r.Org(AddressType::DataRelative, 0);
         r.Bytes({1});
     },
     "-v", "Error 13 -- Unwritable segment (DSEG) accessed in File:  m.rel"},
    {"DATA-space byte",
     [](RelBuilder& r) {
         // The block name \x04 makes this the DATA space, which takes no bytes even without -v.
         r.Common("\x04", 2).Org(AddressType::CommonRelative, 0);
         r.Bytes({1});
     },
     "", "Error 13 -- Unwritable segment (DATA) accessed in File:  m.rel"},
    {"operator code 12 on one entry counts as a two-operand operator",
     [](RelBuilder& r) {
         r.w.RpnValueItem(AddressType::Absolute, 1);
         // The operands are counted before the code is looked at, so one entry gives error 11
         // here, not the error 6 of the case with two.
         RawExtension(r, 2, {'A', 12});
     },
     "", "Error 11 -- Invalid link item (RPN)"},
    {"byte beyond the end of CSEG", [](RelBuilder& r) { r.Bytes({1, 2, 3, 4, 5}); }, "",
     "Error 5 -- m.rel is not a proper .REL file"},
    {"chain link never loaded",
     [](RelBuilder& r) {
         // Only offsets 0 and 1 are loaded. The chain starts at 2, which is inside the CSEG of 4
         // bytes but holds nothing, so the chain is broken and the link not out of bounds.
         r.Bytes({0, 0});
         r.Chain("X", AddressType::CodeRelative, 2);
         r.Entry("X", AddressType::Absolute, 1);
     },
     "", "Error 14 -- Broken chain in File:  m.rel"},
    {"chain that loops back on itself",
     [](RelBuilder& r) {
         // The word at 0 links to offset 0, which is itself. Following it blindly would not end.
         r.w.RelocatableWord(AddressType::CodeRelative, 0);
         r.Entry("X", AddressType::CodeRelative, 0);
         r.Chain("X", AddressType::CodeRelative, 0);
     },
     "", "Error 14 -- Broken chain in File:  m.rel"},
    {"chain leaving the module's area",
     [](RelBuilder& r) {
         // Link 0x40 lies outside the CSEG of 4 bytes. That is error 5, while a link inside the
         // area to a place never loaded is error 14.
         r.w.RelocatableWord(AddressType::CodeRelative, 0x40);
         r.Chain("X", AddressType::CodeRelative, 0);
         r.Entry("X", AddressType::Absolute, 1);
     },
     "", "Error 5 -- m.rel is not a proper .REL file"},
    {"fix-up on a word never loaded",
     [](RelBuilder& r) {
         // The fix-up covers the word at offsets 0 and 1, but only one byte of it is loaded.
         r.w.AddressItem(LinkItemCode::ExternalPlusOffset, AddressType::Absolute, 1);
         r.Bytes({0});
     },
     "", "Error 5 -- m.rel is not a proper .REL file"},
};

TEST_F(LinkPassTest, MalformedModulesEndWithTheirError) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.title);
        // A CSEG of 4 bytes instead of the default 0x20, as several cases depend on running past
        // its end.
        EXPECT_EQ(LinkModule(c.body, c.options, 4), 1);
        EXPECT_EQ(err, crlf(std::string("\n") + c.message + "\n"));
    }
}

// A CSEG of two bytes, 00 20, links to ASEG 0x2000, outside the module's ASEG (it
// has none): error 5, although the chain has run through all the module's words.
TEST_F(LinkPassTest, AnAsegLinkOutsideTheModuleIsNotProper) {
    EXPECT_EQ(LinkModule(
                  [](RelBuilder& r) {
                      // Loaded as plain bytes, the word 2000 has no relocation, and so as a link
                      // it means an absolute address.
                      r.Bytes({0x00, 0x20});
                      r.Chain("X", AddressType::CodeRelative, 0);
                      r.Entry("X", AddressType::Absolute, 1);
                  },
                  "", 2),
              1);
    EXPECT_EQ(err, crlf("\nError 5 -- m.rel is not a proper .REL file\n"));
}

TEST_F(LinkPassTest, OffsetsApplyAfterTheChainsAtTheModuleEnd) {
    RelBuilder lib;
    lib.Module("X").Entry("EXT", AddressType::Absolute, 0x1000).End();
    WriteFile("x.rel", lib.File());
    ASSERT_EQ(LinkModule([](RelBuilder& r) {
                  // An offset item belongs to the word at the location counter, so it comes before
                  // the bytes. It is only noted here, because the word still holds a chain link.
                  r.w.AddressItem(LinkItemCode::ExternalPlusOffset, AddressType::Absolute, 5);
                  r.Bytes({0, 0});
                  r.w.AddressItem(LinkItemCode::ExternalMinusOffset, AddressType::CodeRelative, 0);
                  r.w.RelocatableWord(AddressType::CodeRelative, 0);
                  // The chain runs from offset 2 to offset 0, where the absolute 0 ends it. Both
                  // words first get EXT, 1000, and then their own offsets; the other order would
                  // destroy the links.
                  r.Chain("EXT", AddressType::CodeRelative, 2);
              }, "-l x"),
              0)
        << err;
    // EXT+5 = 1005; the second word is EXT minus the relocated 0100 = 0F00.
    EXPECT_EQ(hex(), HexRecord(0x0100, {0x05, 0x10, 0x00, 0x0F}) + kEnd);
}

TEST_F(LinkPassTest, ChainAddressPatchesEveryLinkWithTheLocationCounter) {
    ASSERT_EQ(LinkModule([](RelBuilder& r) {
                  r.Bytes({0, 0});
                  r.w.RelocatableWord(AddressType::CodeRelative, 0);
                  r.Bytes({0xEA});
                  // The location counter is 5 after two words and a byte, so both words of the
                  // chain 2, 0 become 0105. The EA is not part of the chain and stays.
                  r.w.AddressItem(LinkItemCode::ChainAddress, AddressType::CodeRelative, 2);
              }),
              0)
        << err;
    EXPECT_EQ(hex(), HexRecord(0x0100, {0x05, 0x01, 0x05, 0x01, 0xEA}) + kEnd);
}

TEST_F(LinkPassTest, MemryHoldsTheFirstAddressBehindCommon) {
    RelBuilder r;
    // CSEG takes 0100-0101 and BLK 0102-0105, so 0106 is the first free address. It is written to
    // the word at $MEMRY although the module loads nothing there.
    r.Module("M", 2).Entry("$MEMRY", AddressType::CodeRelative, 0).Common("BLK", 4).End();
    WriteFile("m.rel", r.File());
    ASSERT_EQ(link("m -c 100 -ns"), 0) << err;
    EXPECT_EQ(hex(), HexRecord(0x0100, {0x06, 0x01}) + kEnd);
}

TEST_F(LinkPassTest, HexRecordsFollowLoadedRuns) {
    RelBuilder r;
    r.Module("M", 0x50, 3);
    // 70 bytes make three records of 32, 32 and 6, since a record holds at most 32 bytes here.
    for (int i = 0; i < 70; ++i) r.Bytes({uint8_t(i)});
    // Offset 46 is never loaded. The gap ends the record, and FF gets one of its own at 0147.
    r.Org(AddressType::CodeRelative, 0x47).Bytes({0xFF});  // one byte never loaded before it
    r.Org(AddressType::Absolute, 0).Bytes({0x01});
    r.Org(AddressType::DataRelative, 1).Bytes({0xDD});
    r.Common("A", 4).Org(AddressType::CommonRelative, 3).Bytes({0xA3});
    // B starts right behind the last byte of A, so A3 and B0 lie side by side at 0156 and 0157 and
    // share a record, although they come from different blocks.
    r.Common("B", 6).Org(AddressType::CommonRelative, 0).Bytes({0xB0});
    // The start address is relocated to 0100 and is written in the end record.
    r.End(AddressType::CodeRelative, 0);
    WriteFile("m.rel", r.File());
    std::vector<uint8_t> first(32), second(32), third(6);
    // Splits the values 0 to 69 over the three expected records.
    for (size_t i = 0; i < 70; ++i) (i < 32 ? first[i] : i < 64 ? second[i - 32] : third[i - 64]) = uint8_t(i);
    // ASEG 0000-0000, CSEG 0100 (-c), DSEG at 0150, COMMON at 0153: A 0153-0156, B 0157-015C.
    const std::string aseg = HexRecord(0x0000, {0x01});
    const std::string cseg = HexRecord(0x0100, first) + HexRecord(0x0120, second) + HexRecord(0x0140, third) +
                             HexRecord(0x0147, {0xFF});
    const std::string dseg = HexRecord(0x0151, {0xDD});
    const std::string common = HexRecord(0x0156, {0xA3, 0xB0});
    // Checks the HexRecord helper against a literal, since every other expectation is built with
    // it. The sum is 01 + 00 + 00 + 00 + 01 = 02, and the checksum is FE.
    ASSERT_EQ(aseg, ":0100000001FE\r\n");
    ASSERT_EQ(link("m -c 100 -ns"), 0) << err;
    EXPECT_EQ(ReadFile("m.hex"), aseg + cseg + dseg + common + ":00010001FE\r\n");
    // Leaving out a segment removes its records only: the other addresses and the start address
    // stay the same.
    ASSERT_EQ(link("m -c 100 -ns -na -nd"), 0) << err;
    EXPECT_EQ(ReadFile("m.hex"), cseg + common + ":00010001FE\r\n");
    ASSERT_EQ(link("m -c 100 -ns -nc -no"), 0) << err;
    EXPECT_EQ(ReadFile("m.hex"), aseg + dseg + ":00010001FE\r\n");
    // Removes the file of the link before; otherwise the check below would find that one.
    std::remove("m.hex");
    ASSERT_EQ(link("m -ns -nh"), 0) << err;
    EXPECT_FALSE(exists("m.hex"));
}

TEST_F(LinkPassTest, CommonIsWrittenOnceAfterTheLastModule) {
    RelBuilder r;
    r.Module("M", 1).Bytes({0x11}).Common("BLK", 2).Org(AddressType::CommonRelative, 0).Bytes({0xC0}).End();
    // N selects BLK without giving a size, so it writes into the block that M laid out.
    r.Module("N", 1).Bytes({0x22}).w.NameItem(LinkItemCode::SelectCommonBlock, "BLK");
    // This byte joins the one from M at offset 0. One record with C0 C1 shows that COMMON waits
    // until both modules are done, while CSEG gets a record for each module even though their
    // addresses adjoin.
    r.Org(AddressType::CommonRelative, 1).Bytes({0xC1}).End();
    WriteFile("m.rel", r.File());
    ASSERT_EQ(link("m -c 100 -ns"), 0) << err;
    EXPECT_EQ(ReadFile("m.hex"), HexRecord(0x0100, {0x11}) + HexRecord(0x0101, {0x22}) +
                                      HexRecord(0x0102, {0xC0, 0xC1}) + kEnd);
}

TEST_F(LinkPassTest, ExtendedSpaceModeWritesNoDsegOrCommon) {
    RelBuilder r;
    r.Module("M", 1, 1).Bytes({0x11}).Org(AddressType::Absolute, 0x10).Bytes({0x22}).End();
    WriteFile("m.rel", r.File());
    ASSERT_EQ(link("m -c 100 -ns -v -d -o"), 0) << err;
    // ASEG comes first in the file although its byte was loaded after the CSEG byte.
    EXPECT_EQ(ReadFile("m.hex"), HexRecord(0x0010, {0x22}) + HexRecord(0x0100, {0x11}) + kEnd);
}

TEST_F(LinkPassTest, AnOutputNamingAnInputIsError2AndLeavesTheInput) {
    RelBuilder r;
    r.Module("M", 1).Bytes({0x11}).End();
    std::vector<uint8_t> bytes = r.File();
    WriteFile("m.rel", bytes);
    EXPECT_EQ(link("m -h m.rel"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  m.rel\n"));
    // The error alone is not enough: the input would be lost if the output had been opened before
    // the names were compared.
    EXPECT_EQ(ReadFile("m.rel"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(link("m -m m.rel"), 1);
    EXPECT_EQ(err, crlf("\nError 2 -- Cannot open:  m.rel\n"));
    EXPECT_EQ(ReadFile("m.rel"), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace tvk_test

namespace tvk_test {
namespace {

// The scan keeps the bytes of the files it read for the linking pass up to a
// limit; a file beyond it is read again. Both roads give the same link: here the
// middle one of three files is made larger than the limit by filler after its
// EndFile byte (which is never read), and each module's word refers to the next.
TEST_F(LinkPassTest, FilesBeyondTheKeptBytesAreReadAgainWithTheSameResult) {
    auto write = [this](const std::string& name, const std::string& module, const char* label, const char* needs,
                        uint8_t byte, size_t filler) {
        RelBuilder r;
        // Each module is one marker byte and a word. The word, at offset 1, is the whole chain for
        // the label that the module needs.
        r.Module(module, 3).Bytes({byte, 0, 0}).Entry(label, AddressType::CodeRelative, 0);
        r.Chain(needs, AddressType::CodeRelative, 1).End();
        std::vector<uint8_t> bytes = r.File();
        // Adds the filler behind the finished file, so the modules are the same in both rounds and
        // only the size differs.
        bytes.resize(bytes.size() + filler, 0x55);
        WriteFile(name, bytes);
    };
    // The modules lie at 0100, 0103 and 0106. A's word holds LB, 0103, B's holds LC, 0106, and C's
    // goes back to LA, 0100. This needs the labels of all three files before the first word is
    // written.
    const std::string want = HexRecord(0x100, {0xA9, 0x03, 0x01}) + HexRecord(0x103, {0xEA, 0x06, 0x01}) +
                             HexRecord(0x106, {0x60, 0x00, 0x01}) + kEnd;
    // With 0 the files are small; with the limit itself as filler, the file is larger than the
    // limit by its own real bytes.
    for (size_t filler : {size_t(0), size_t(tvk::kKeptInputLimit)}) {
        SCOPED_TRACE(filler);
        write("a.rel", "A", "LA", "LB", 0xA9, 0);
        write("big.rel", "B", "LB", "LC", 0xEA, filler);
        write("c.rel", "C", "LC", "LA", 0x60, 0);
        ASSERT_EQ(link("a big c -c 100 -ns"), 0) << err;
        EXPECT_EQ(ReadFile("a.hex"), want);
    }
}

}  // namespace
}  // namespace tvk_test
