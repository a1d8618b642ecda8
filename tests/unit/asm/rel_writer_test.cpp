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
// The same number means different places under these types: 0 is address 0 with kAbs, the first
// byte of CSEG with kCode and the first byte of DSEG with kData.
constexpr AddressType kAbs = AddressType::Absolute;
constexpr AddressType kCode = AddressType::CodeRelative;
constexpr AddressType kData = AddressType::DataRelative;

// The bytes of an item sequence.
std::vector<uint8_t> items(const std::function<void(ItemWriter&)>& write) {
    // The ItemWriter writes through the BitWriter into this sink, so the bytes are complete only
    // after the callback has returned.
    objfmt::VectorSink sink;
    objfmt::BitWriter bits(sink);
    ItemWriter w(bits);
    write(w);
    return sink.bytes;
}

// Header without public symbols.
void header(ItemWriter& w, const char* module, uint16_t data_size, uint16_t code_size) {
    // The order of these three items is part of what is compared. Cases with public symbols cannot
    // use this helper, as their EntrySymbol items come between the name and the sizes.
    w.NameItem(LinkItemCode::ProgramName, module, 7);
    w.AddressItem(LinkItemCode::DefineDataSize, kAbs, data_size);
    w.AddressItem(LinkItemCode::DefineProgramSize, kCode, code_size);
}

void trailer(ItemWriter& w, AddressType type = kAbs, uint16_t start = 0) {
    w.EndModule(type, start);
    w.EndFile();
}

// Assembles a source named t.asm with -r and returns the REL bytes.
std::vector<uint8_t> rel_of(const std::string& source, const std::string& name = "t") {
    AsmFolder folder;
    folder.Write(name + ".asm", source);
    RunResult r = folder.run(name + ".asm", {"-r"});
    // A failed run does not end the test here, since ASSERT_EQ needs a void function. The printed
    // output then explains why the comparison that follows fails too.
    EXPECT_EQ(r.status, 0) << r.out;
    return folder.Read(name + ".rel");
}

TEST(RelOutput, DemoModuleOfTheExample) {
    auto expected = items([](ItemWriter& w) {
        w.NameItem(LinkItemCode::ProgramName, "demo", 7);
        w.NameItem(LinkItemCode::EntrySymbol, "START", 6);
        w.AddressItem(LinkItemCode::DefineDataSize, kAbs, 0);
        // JSR PUTC is the whole segment: the opcode 0x20 at 0 and a two-byte operand at 1, which
        // makes 3.
        w.AddressItem(LinkItemCode::DefineProgramSize, kCode, 3);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        w.AbsoluteByte(0x20);
        w.AbsoluteByte(0);
        w.AbsoluteByte(0);
        w.AddressNameItem(LinkItemCode::DefineEntryPoint, kCode, 0, "START", 6);
        w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 1, "PUTC", 6);
        // END START makes the start address that of START, code-relative 0, in place of the
        // absolute default.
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
        // Bytes placed outside CSEG and DSEG leave both sizes at 0; the absolute location item
        // below tells where they go.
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
        // The second JSR stands at 3, so its operand at 4 links back to the first operand at 1,
        // and the third, at 7, links back to 4. The word at 1 is 0 and ends the chain.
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
        // Expression items come before the byte they fill, in postfix order: operands, operators,
        // then the store. LOW adds no operator of its own, as StoreByte follows the external
        // directly.
        w.RpnExternalItem("EXT");
        w.RpnOperatorItem(RpnOperator::StoreByte);
        w.AbsoluteByte(0);
        // L: LDA #HIGH(L+1)
        w.AbsoluteByte(0xA9);
        w.RpnValueItem(kCode, 3);
        w.RpnOperatorItem(RpnOperator::HighByte);
        w.RpnOperatorItem(RpnOperator::StoreByte);
        w.AbsoluteByte(0);
        // DB EXT+5
        w.RpnExternalItem("EXT");
        // For a byte the offset is part of the expression, as absolute 5 and an Add. The word
        // EXT+2 below uses ExternalPlusOffset and the chain instead.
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
        w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 7, "EXT", 6);
        trailer(w);
    });
    EXPECT_EQ(hex(rel_of("\tEXTRN EXT\n\tCSEG\n\tLDA #LOW(EXT)\nL:\tLDA #HIGH(L+1)\n\tDB EXT+5\n"
                         "\tDW HIGH L\n\tDW EXT+2\n")),
              hex(expected));
}

TEST(RelOutput, SegmentsSpaceAndOrigin) {
    auto expected = items([](ItemWriter& w) {
        // The RTS at 0x100 ends at 0x101, and that is the code size: the gap ORG leaves after the
        // first NOP is counted.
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
    // The name from longmodule.asm keeps 7 characters and its lower case. LONGNAME7 keeps 6, and
    // the cut form must be the same in EntrySymbol and DefineEntryPoint.
    auto expected = items([](ItemWriter& w) {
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


// Sources whose second pass places bytes the first pass did not measure, or
// places them over a link of an external chain: the module still covers every
// byte it places, and each chain ends before one of its links is overwritten.
struct ProperModuleCase {
    const char* what;
    const char* source;
    // The expected exit status. The cases with 255 report errors in the source and must still
    // yield the module described.
    int status;
    // Writes the complete expected module, header to trailer, when the loop hands it to items().
    std::function<void(ItemWriter&)> expected;
};

TEST(RelOutput, EveryModuleCoversWhatItPlaces) {
    const ProperModuleCase cases[] = {
        {"'*=' as a label leaves the location counter in CSEG (error 13 only)",
         "\tCSEG\n\tNOP\n\t*=\t$300\n\tNOP\nLAB:\tNOP\n\tEND\n", 255,
         [](ItemWriter& w) {
             // The three NOPs at 0, 1 and 2 are the whole segment; nothing moves to $300, so the
             // size is 3.
             header(w, "t", 0, 3);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
             w.AbsoluteByte(0xEA);
             w.AbsoluteByte(0xEA);
             w.AbsoluteByte(0xEA);
             trailer(w);
         }},
        {"an IF on a later symbol places bytes only in the second pass",
         "\tCSEG\n\tIF FLAG\n\tDB 1,2,3\n\tENDIF\nFLAG\tEQU 1\n\tEND\n", 0,
         [](ItemWriter& w) {
             // FLAG gets its value after the IF, so the first pass skips the DB and measures 0
             // bytes. The header must still give the 3 bytes that the second pass places.
             header(w, "t", 0, 3);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
             w.AbsoluteByte(1);
             w.AbsoluteByte(2);
             w.AbsoluteByte(3);
             trailer(w);
         }},
        {"a DS of a later symbol in DSEG",
         "\tDSEG\n\tDS N\n\tDB 7\nN\tEQU 5\n\tEND\n", 0,
         [](ItemWriter& w) {
             // With N known as 5, DS moves the counter from 0 to 5 and the byte 7 lies at 5, so
             // the size is 6 although only one byte is placed.
             header(w, "t", 6, 0);
             w.AddressItem(LinkItemCode::SetLocationCounter, kData, 0);
             w.AddressItem(LinkItemCode::SetLocationCounter, kData, 5);
             w.AbsoluteByte(7);
             trailer(w);
         }},
        {"ORG back over a chain word: the chain ends before the word is replaced",
         "\tCSEG\n\tEXTRN E\n\tDW E\n\tORG 0\n\tDW E\n\tEND\n", 0,
         [](ItemWriter& w) {
             header(w, "t", 0, 2);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
             w.AbsoluteByte(0);
             w.AbsoluteByte(0);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
             // The first chain has one link, the word at 0. It is closed after the counter returns
             // to 0 and before that word is written again. The new word, also 0, begins a second
             // chain, which the item before the trailer closes at the same address.
             w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 0, "E", 6);
             w.AbsoluteByte(0);
             w.AbsoluteByte(0);
             w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 0, "E", 6);
             trailer(w);
         }},
        {"a byte over the high byte of a link ends the chain of another external",
         "\tCSEG\n\tEXTRN E,F\n\tDW E\n\tDW E\n\tORG 3\n\tDB F\n\tEND\n", 0,
         [](ItemWriter& w) {
             header(w, "t", 0, 4);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
             w.AbsoluteByte(0);
             w.AbsoluteByte(0);
             w.RelocatableWord(kCode, 0);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 3);
             // E's words lie at 0 and 2, the second linking to the first. DB F at 3 replaces the
             // high byte of the word at 2, so the chain headed at 2 has to be closed first;
             // afterwards its link could no longer be followed.
             w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 2, "E", 6);
             w.RpnExternalItem("F");
             w.RpnOperatorItem(RpnOperator::StoreByte);
             w.AbsoluteByte(0);
             // Neither name has an open chain left: E's was closed above, and F was used only in a
             // byte expression. Both are therefore listed with absolute 0.
             w.AddressNameItem(LinkItemCode::ChainExternal, kAbs, 0, "E", 6);
             w.AddressNameItem(LinkItemCode::ChainExternal, kAbs, 0, "F", 6);
             trailer(w);
         }},
        {"an EXTRN name that is also a label: its chain still starts at absolute 0",
         "\tEXTRN T\n\tCSEG\n\tDW T\nT:\tNOP\n\tEND\n", 255,
         [](ItemWriter& w) {
             header(w, "t", 0, 3);
             w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
             // DW T is still written as an external reference, with a code-relative offset of 0
             // and a zero word that ends the chain. The label's own address, 2, appears nowhere in
             // the module.
             w.AddressItem(LinkItemCode::ExternalPlusOffset, kCode, 0);
             w.AbsoluteByte(0);
             w.AbsoluteByte(0);
             w.AbsoluteByte(0xEA);
             w.AddressNameItem(LinkItemCode::ChainExternal, kCode, 0, "T", 6);
             trailer(w);
         }},
        {"the location counter in an EXTRN list is refused (error 6), so a later public label keeps its address",
         "\tEXTRN *\n\tPUBLIC P\nP:\tNOP\n\tEND\n", 255,
         [](ItemWriter& w) {
             w.NameItem(LinkItemCode::ProgramName, "t", 7);
             w.NameItem(LinkItemCode::EntrySymbol, "P", 6);
             w.AddressItem(LinkItemCode::DefineDataSize, kAbs, 0);
             w.AddressItem(LinkItemCode::DefineProgramSize, kCode, 0);
             w.AddressItem(LinkItemCode::SetLocationCounter, kAbs, 0);
             w.AbsoluteByte(0xEA);
             // P keeps absolute 0, and the refused * leaves no ChainExternal item behind.
             w.AddressNameItem(LinkItemCode::DefineEntryPoint, kAbs, 0, "P", 6);
             trailer(w);
         }},
        {"the location counter in a PUBLIC list is refused (error 6): later labels stay private",
         "\tPUBLIC P,*\nP:\tNOP\nQ:\tNOP\n\tEND\n", 255,
         [](ItemWriter& w) {
             w.NameItem(LinkItemCode::ProgramName, "t", 7);
             w.NameItem(LinkItemCode::EntrySymbol, "P", 6);
             w.AddressItem(LinkItemCode::DefineDataSize, kAbs, 0);
             w.AddressItem(LinkItemCode::DefineProgramSize, kCode, 0);
             w.AddressItem(LinkItemCode::SetLocationCounter, kAbs, 0);
             w.AbsoluteByte(0xEA);
             w.AbsoluteByte(0xEA);
             // Q, at absolute 1, gets neither an EntrySymbol nor a DefineEntryPoint item; P is the
             // one public name.
             w.AddressNameItem(LinkItemCode::DefineEntryPoint, kAbs, 0, "P", 6);
             trailer(w);
         }},
    };
    for (const ProperModuleCase& c : cases) {
        // Made anew for each case, so that a t.rel from one case is not taken for the result of
        // the next.
        AsmFolder folder;
        folder.Write("t.asm", c.source);
        RunResult r = folder.run("t.asm", {"-r"});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
        // The module is compared after a status of 255 as well, because errors in these sources do
        // not keep it from being written.
        EXPECT_EQ(hex(folder.Read("t.rel")), hex(items(c.expected))) << c.what;
    }
}

// A module whose bytes pass the first pass's sizes after more than the first
// 64 KiB of the file were written: the sizes are mended in the file itself.
TEST(RelOutput, SizesMendedAfterTheFirstBlockWasWritten) {
    AsmFolder folder;
    // The first pass does not know FLAG at the IF and skips the NOP, so it counts 8000 * 8 = 64000
    // bytes. The second pass places one more, 64001.
    folder.Write("t.asm", "\tCSEG\n\tIF FLAG\n\tNOP\n\tENDIF\nR\tREPT\n\tDB 1,2,3,4,5,6,7,8\n\tENDM\n\tR\t8000\nFLAG\tEQU 1\n\tEND\n");
    RunResult r = folder.run("t.asm", {"-r"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<uint8_t> rel = folder.Read("t.rel");
    // Shows that the file really passed 64 KiB, without which the mending would not be tested. It
    // also keeps the slice taken from rel below within range.
    ASSERT_GT(rel.size(), size_t{1} << 16);
    auto head = items([](ItemWriter& w) {
        // The size must be the second pass's 64001, not the 64000 measured first.
        header(w, "t", 0, 64001);
        w.AddressItem(LinkItemCode::SetLocationCounter, kCode, 0);
        w.AbsoluteByte(0xEA);
    });
    head.pop_back();  // the last byte is shared with the next item
    EXPECT_EQ(hex(std::vector<uint8_t>(rel.begin(), rel.begin() + static_cast<ptrdiff_t>(head.size()))), hex(head));
}

// A CSEG, DSEG or ASEG that passes 64K cannot be one module: none is kept.
TEST(RelOutput, NoModuleBeyond64K) {
    // The first two segments end at 0x10000, one more than a 16-bit size can hold. In the third,
    // the word at $FFFF needs a byte at 0x10000. In the fourth, the byte at $FFFF fits, but
    // together with the byte at 0 the ASEG spans the full 64K.
    const std::pair<const char*, const char*> cases[] = {
        {"\tCSEG\n\tORG $FFFE\n\tDB 1,2\n\tEND\n", "t.rel -- its CSEG passes 64K"},
        {"\tDSEG\n\tDS $FFFF\n\tDB 1\n\tEND\n", "t.rel -- its DSEG passes 64K"},
        {"\tCSEG\n\tASEG\n\tORG $FFFF\n\tDW 1\n\tEND\n", "t.rel -- its ASEG passes 0xFFFF"},
        {"\tCSEG\n\tASEG\n\tDB 1\n\tORG $FFFF\n\tDB 2\n\tEND\n", "t.rel -- its ASEG passes 64K"},
    };
    for (const auto& [source, message] : cases) {
        AsmFolder folder;
        folder.Write("t.asm", source);
        RunResult r = folder.run("t.asm", {"-r"});
        EXPECT_EQ(r.status, 255) << source;
        EXPECT_NE(r.err.find(message), std::string::npos) << source << r.err;
        EXPECT_FALSE(folder.exists("t.rel")) << source;
    }
    // Just below the limits the module is kept.
    AsmFolder folder;
    // The CSEG bytes at $FFFD and $FFFE give a size of 0xFFFF, which still fits 16 bits. The ASEG
    // word fills $FFFE and $FFFF, up to the last address, and with nothing placed lower it spans
    // only two bytes.
    folder.Write("t.asm", "\tCSEG\n\tORG $FFFD\n\tDB 1,2\n\tASEG\n\tORG $FFFE\n\tDW 1\n\tEND\n");
    EXPECT_EQ(folder.run("t.asm", {"-r"}).status, 0);
    EXPECT_TRUE(folder.exists("t.rel"));
}

}  // namespace
}  // namespace tvx::testing
