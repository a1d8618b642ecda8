// REL modules written by the assembler, compared byte for byte with item
// sequences written out by hand through the object format's item writer.
#include <gtest/gtest.h>

#include <functional>

#include "asm_harness.h"
#include "objfmt/item_writer.h"

namespace tvx::testing {
namespace {

using objfmt::AddressType;
using objfmt::ItemWriter;
using objfmt::LinkItemCode;
using objfmt::RpnOperator;
// The type given beside a 16-bit value tells what it is counted from: zero itself, or the start of
// the module's code or data segment.
constexpr AddressType kAbs = AddressType::Absolute;
constexpr AddressType kCode = AddressType::CodeRelative;
constexpr AddressType kData = AddressType::DataRelative;

// The bytes of an item sequence.
std::vector<uint8_t> items(const std::function<void(ItemWriter&)>& write) {
    objfmt::VectorSink sink;
    // Items are packed as bits, so one may begin in the middle of a byte. The whole sequence has
    // to go through a single BitWriter to line up with the assembler's module.
    objfmt::BitWriter bits(sink);
    ItemWriter w(bits);
    write(w);
    return sink.bytes;
}

// Header without public symbols.
void header(ItemWriter& w, const char* module, uint16_t data_size, uint16_t code_size) {
    // Tests with a PUBLIC symbol write the header out themselves, because the EntrySymbol item
    // stands between the program name and the two sizes.
    w.NameItem(LinkItemCode::ProgramName, module, 7);
    w.AddressItem(LinkItemCode::DefineDataSize, kAbs, data_size);
    w.AddressItem(LinkItemCode::DefineProgramSize, kCode, code_size);
}

// The defaults fit a source whose END has no operand or gives 0; END START in the demo passes a
// code-relative address instead.
void trailer(ItemWriter& w, AddressType type = kAbs, uint16_t start = 0) {
    w.EndModule(type, start);
    w.EndFile();
}

// Assembles a source named t.asm with -r and returns the REL bytes.
std::vector<uint8_t> rel_of(const std::string& source, const std::string& name = "t") {
    AsmFolder folder;
    folder.Write(name + ".asm", source);
    RunResult r = folder.run(name + ".asm", {"-r"});
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed run is recorded
    // here and the module is still read.
    EXPECT_EQ(r.status, 0) << r.out;
    return folder.Read(name + ".rel");
}

TEST(RelOutput, DemoModuleOfTheExample) {
    auto expected = items([](ItemWriter& w) {
        w.NameItem(LinkItemCode::ProgramName, "demo", 7);
        w.NameItem(LinkItemCode::EntrySymbol, "START", 6);
        w.AddressItem(LinkItemCode::DefineDataSize, kAbs, 0);
        w.AddressItem(LinkItemCode::DefineProgramSize, kCode, 3);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        w.AbsoluteByte(0x20);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0);
        w.AddressNameItem(LinkItemCode::DefineEntryPoint, kCode, 0, "START", 6);
        // The JSR opcode is at 0 and its operand at 1. That is the one reference to PUTC, so the
        // chain starts at 1 and the zero word there ends it.
        w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 1, "PUTC", 6);
        trailer(w, kCode, 0);
    });
    AsmFolder folder;
    folder.Write("demo.asm", "\tPUBLIC START\n\tEXTRN PUTC\n\tCSEG\nSTART:\tJSR PUTC\n\tEND START\n");
    RunResult r = folder.run("demo.asm");  // a relocatable program gets a REL module by default
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(folder.Read("demo.rel")), hex(expected));
    EXPECT_FALSE(folder.exists("demo.hex"));
}

TEST(RelOutput, AbsoluteProgramWithR) {
    auto expected = items([](ItemWriter& w) {
        // Without a segment directive the program is absolute. Its three bytes count toward
        // neither segment, so both sizes stay 0.
        header(w, "t", 0, 0);
        w.AddressItem(LinkItemCode::SetLocationCounter, kAbs, 0);
        w.AbsoluteByte(0xEA);
        w.AbsoluteByte(0xA9);
        w.AbsoluteByte(0x05);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tNOP\n\tLDA #5\n\tEND\n")), hex(expected));
}

TEST(RelOutput, ExternalChainThroughThreeReferences) {
    auto expected = items([](ItemWriter& w) {
        header(w, "t", 0, 9);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        w.AbsoluteByte(0x20);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0x20);
        // The operands lie at 1, 4 and 7, and each holds the address of the one before: 0 at 1, 1
        // at 4, 4 at 7. ChainExternal then names the last, 7.
        w.RelocatableWord(kCode, 1);
        w.AbsoluteByte(0x20);
        w.RelocatableWord(kCode, 4);
        w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 7, "E", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tEXTRN E\n\tCSEG\n\tJSR E\n\tJSR E\n\tJSR E\n\tEND 0\n")), hex(expected));
}

TEST(RelOutput, ByteReferencesUseExpressions) {
    auto expected = items([](ItemWriter& w) {
        header(w, "t", 0, 9);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        // LDA #LOW(EXT)
        w.AbsoluteByte(0xA9);
        // One byte has no room for a 16-bit chain link, so the reference is given as a postfix
        // expression. The zero byte after it takes up the location that the store fills.
        w.RpnExternalItem("EXT");
        w.RpnOperatorItem(RpnOperator::StoreByte);
        w.AbsoluteByte(0);
        // L: LDA #HIGH(L+1)
        w.AbsoluteByte(0xA9);
        // L is 2, just after the two bytes of the first LDA, so L+1 is 3.
        w.RpnValueItem(kCode, 3);
        w.RpnOperatorItem(RpnOperator::HighByte);
        w.RpnOperatorItem(RpnOperator::StoreByte);
        w.AbsoluteByte(0);
        // DB EXT+5
        w.RpnExternalItem("EXT");
        w.RpnValueItem(kAbs, 5);
        w.RpnOperatorItem(RpnOperator::Add);
        w.RpnOperatorItem(RpnOperator::StoreByte);
        w.AbsoluteByte(0);
        // DW HIGH L
        w.RpnValueItem(kCode, 2);
        w.RpnOperatorItem(RpnOperator::HighByte);
        w.RpnOperatorItem(RpnOperator::StoreWord);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0);
        // DW EXT+2
        w.AddressItem(LinkItemCode::ExternalPlusOffset, kAbs, 2);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0);
        // Of the references to EXT only the word DW EXT+2 is in the chain. The lines before it
        // take 2+2+1+2 bytes, which puts it at 7.
        w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 7, "EXT", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tEXTRN EXT\n\tCSEG\n\tLDA #LOW(EXT)\nL:\tLDA #HIGH(L+1)\n\tDB EXT+5\n"
                         "\tDW HIGH L\n\tDW EXT+2\n")),
              hex(expected));
}

TEST(RelOutput, SegmentsSpaceAndOrigin) {
    auto expected = items([](ItemWriter& w) {
        // The code size 0x101 is one past the RTS at 0x100, although only two code bytes are
        // placed. The data size 2 is the word DW D, and the ASEG bytes add to neither.
        header(w, "t", 2, 0x101);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        w.AbsoluteByte(0xEA);
        // ASEG then DS: two location items in a row
        w.AddressItem(LinkItemCode::SetLocationCounter, kAbs, 0);
        w.AddressItem(LinkItemCode::SetLocationCounter, kAbs, 4);
        w.AbsoluteByte(0xEA);
        // DSEG: DW D where D is data-relative 0
        w.AddressItem(LinkItemCode::SetLocationCounter, kData, 0);
        w.RelocatableWord(kData, 0);
        // CSEG continues at 1; ORG 100h in CSEG
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 1);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0x100);
        w.AbsoluteByte(0x60);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tCSEG\n\tNOP\n\tASEG\n\tDS 4\n\tNOP\n\tDSEG\nD:\tDW D\n\tCSEG\n\tORG 100h\n\tRTS\n")),
              hex(expected));
}

TEST(RelOutput, NamesAreCut) {
    auto expected = items([](ItemWriter& w) {
        // The module name comes from the file name longmodule and keeps 7 characters, while the
        // symbol LONGNAME7 keeps 6.
        w.NameItem(LinkItemCode::ProgramName, "longmod", 7);
        w.NameItem(LinkItemCode::EntrySymbol, "LONGNA", 6);
        w.AddressItem(LinkItemCode::DefineDataSize, kAbs, 0);
        w.AddressItem(LinkItemCode::DefineProgramSize, kCode, 1);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        w.AbsoluteByte(0x60);
        w.AddressNameItem(LinkItemCode::DefineEntryPoint, kCode, 0, "LONGNA", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tPUBLIC LONGNAME7\n\tCSEG\nLONGNAME7:\tRTS\n\tEND\n", "longmodule")), hex(expected));
}

}  // namespace
}  // namespace tvx::testing
