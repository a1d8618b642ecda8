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
constexpr AddressType kAbs = AddressType::Absolute;
constexpr AddressType kCode = AddressType::CodeRelative;
constexpr AddressType kData = AddressType::DataRelative;

// The bytes of an item sequence.
std::vector<uint8_t> items(const std::function<void(ItemWriter&)>& write) {
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    ItemWriter w(bits);
    write(w);
    return sink.bytes;
}

// Header without public symbols.
void header(ItemWriter& w, const char* module, uint16_t data_size, uint16_t code_size) {
    w.name_item(LinkItemCode::ProgramName, module, 7);
    w.address_item(LinkItemCode::DefineDataSize, kAbs, data_size);
    w.address_item(LinkItemCode::DefineProgramSize, kCode, code_size);
}

void trailer(ItemWriter& w, AddressType type = kAbs, uint16_t start = 0) {
    w.end_module(type, start);
    w.end_file();
}

// Assembles a source named t.asm with -r and returns the REL bytes.
std::vector<uint8_t> rel_of(const std::string& source, const std::string& name = "t") {
    AsmFolder folder;
    folder.write(name + ".asm", source);
    RunResult r = folder.run(name + ".asm", {"-r"});
    EXPECT_EQ(r.status, 0) << r.out;
    return folder.read(name + ".rel");
}

TEST(RelOutput, DemoModuleOfTheExample) {
    auto expected = items([](ItemWriter& w) {
        w.name_item(LinkItemCode::ProgramName, "demo", 7);
        w.name_item(LinkItemCode::EntrySymbol, "START", 6);
        w.address_item(LinkItemCode::DefineDataSize, kAbs, 0);
        w.address_item(LinkItemCode::DefineProgramSize, kCode, 3);
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 0);
        w.absolute_byte(0x20);
        w.absolute_byte(0);
        w.absolute_byte(0);
        w.address_name_item(LinkItemCode::DefineEntryPoint, kCode, 0, "START", 6);
        w.address_name_item(LinkItemCode::ChainExternal, kCode, 1, "PUTC", 6);
        trailer(w, kCode, 0);
    });
    AsmFolder folder;
    folder.write("demo.asm", "\tPUBLIC START\n\tEXTRN PUTC\n\tCSEG\nSTART:\tJSR PUTC\n\tEND START\n");
    RunResult r = folder.run("demo.asm");  // a relocatable program gets a REL module by default
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex(folder.read("demo.rel")), hex(expected));
    EXPECT_FALSE(folder.exists("demo.hex"));
}

TEST(RelOutput, AbsoluteProgramWithR) {
    auto expected = items([](ItemWriter& w) {
        header(w, "t", 0, 0);
        w.address_item(LinkItemCode::SetLocationCounter, kAbs, 0);
        w.absolute_byte(0xEA);
        w.absolute_byte(0xA9);
        w.absolute_byte(0x05);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tNOP\n\tLDA #5\n\tEND\n")), hex(expected));
}

TEST(RelOutput, ExternalChainThroughThreeReferences) {
    auto expected = items([](ItemWriter& w) {
        header(w, "t", 0, 9);
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 0);
        w.absolute_byte(0x20);
        w.absolute_byte(0);
        w.absolute_byte(0);
        w.absolute_byte(0x20);
        w.relocatable_word(kCode, 1);
        w.absolute_byte(0x20);
        w.relocatable_word(kCode, 4);
        w.address_name_item(LinkItemCode::ChainExternal, kCode, 7, "E", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tEXTRN E\n\tCSEG\n\tJSR E\n\tJSR E\n\tJSR E\n\tEND 0\n")), hex(expected));
}

TEST(RelOutput, ByteReferencesUseExpressions) {
    auto expected = items([](ItemWriter& w) {
        header(w, "t", 0, 9);
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 0);
        // LDA #LOW(EXT)
        w.absolute_byte(0xA9);
        w.rpn_external("EXT");
        w.rpn_operator(RpnOperator::StoreByte);
        w.absolute_byte(0);
        // L: LDA #HIGH(L+1)
        w.absolute_byte(0xA9);
        w.rpn_value(kCode, 3);
        w.rpn_operator(RpnOperator::HighByte);
        w.rpn_operator(RpnOperator::StoreByte);
        w.absolute_byte(0);
        // DB EXT+5
        w.rpn_external("EXT");
        w.rpn_value(kAbs, 5);
        w.rpn_operator(RpnOperator::Add);
        w.rpn_operator(RpnOperator::StoreByte);
        w.absolute_byte(0);
        // DW HIGH L
        w.rpn_value(kCode, 2);
        w.rpn_operator(RpnOperator::HighByte);
        w.rpn_operator(RpnOperator::StoreWord);
        w.absolute_byte(0);
        w.absolute_byte(0);
        // DW EXT+2
        w.address_item(LinkItemCode::ExternalPlusOffset, kAbs, 2);
        w.absolute_byte(0);
        w.absolute_byte(0);
        w.address_name_item(LinkItemCode::ChainExternal, kCode, 7, "EXT", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tEXTRN EXT\n\tCSEG\n\tLDA #LOW(EXT)\nL:\tLDA #HIGH(L+1)\n\tDB EXT+5\n"
                         "\tDW HIGH L\n\tDW EXT+2\n")),
              hex(expected));
}

TEST(RelOutput, SegmentsSpaceAndOrigin) {
    auto expected = items([](ItemWriter& w) {
        header(w, "t", 2, 0x101);
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 0);
        w.absolute_byte(0xEA);
        // ASEG then DS: two location items in a row
        w.address_item(LinkItemCode::SetLocationCounter, kAbs, 0);
        w.address_item(LinkItemCode::SetLocationCounter, kAbs, 4);
        w.absolute_byte(0xEA);
        // DSEG: DW D where D is data-relative 0
        w.address_item(LinkItemCode::SetLocationCounter, kData, 0);
        w.relocatable_word(kData, 0);
        // CSEG continues at 1; ORG 100h in CSEG
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 1);
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 0x100);
        w.absolute_byte(0x60);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tCSEG\n\tNOP\n\tASEG\n\tDS 4\n\tNOP\n\tDSEG\nD:\tDW D\n\tCSEG\n\tORG 100h\n\tRTS\n")),
              hex(expected));
}

TEST(RelOutput, NamesAreCut) {
    auto expected = items([](ItemWriter& w) {
        w.name_item(LinkItemCode::ProgramName, "longmod", 7);
        w.name_item(LinkItemCode::EntrySymbol, "LONGNA", 6);
        w.address_item(LinkItemCode::DefineDataSize, kAbs, 0);
        w.address_item(LinkItemCode::DefineProgramSize, kCode, 1);
        w.address_item(LinkItemCode::SetLocationCounter, kCode, 0);
        w.absolute_byte(0x60);
        w.address_name_item(LinkItemCode::DefineEntryPoint, kCode, 0, "LONGNA", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tPUBLIC LONGNAME7\n\tCSEG\nLONGNAME7:\tRTS\n\tEND\n", "longmodule")), hex(expected));
}

}  // namespace
}  // namespace tvx::testing
