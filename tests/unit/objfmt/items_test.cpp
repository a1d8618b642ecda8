/*
 * Encodes link items with ItemWriter and decodes them with ReadItem, comparing the results with
 * bytes worked out by hand and with the fields that went in. Items pass through a BitWriter into a
 * VectorSink, and a BitReader over those bytes fills one LinkItem per call. Items follow each
 * other without padding, so each ReadItem depends on the previous one having consumed exactly its
 * own bits; only EndModule and EndFile are filled up to a byte. The last test covers Intel HEX
 * record lines on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objfmt/bit_reader.h"
#include "objfmt/bit_writer.h"
#include "objfmt/intel_hex.h"
#include "objfmt/item_reader.h"
#include "objfmt/item_writer.h"

using namespace objfmt;

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture. The Flush is needed for
// items that end inside a byte: AbsoluteByte(0xFF) has 9 bits and would otherwise lose its last
// one. After EndFile it adds nothing.
std::vector<uint8_t> written(void (*emit)(ItemWriter&)) {
    VectorSink sink;
    BitWriter bits(sink);
    ItemWriter w(bits);
    emit(w);
    bits.Flush();
    return sink.bytes;
}

}  // namespace

// Byte sequences worked out by hand from the bit layout of each item.
TEST(ItemWriter, ExactBytes) {
    // 1001111 (EndFile), one zero fill bit
    EXPECT_EQ(written([](ItemWriter& w) { w.EndFile(); }), (std::vector<uint8_t>{0x9E}));
    // 1000010 (ProgramName) 001 01000001 ('A'), zero fill
    EXPECT_EQ(written([](ItemWriter& w) { w.NameItem(LinkItemCode::ProgramName, "A"); }),
              (std::vector<uint8_t>{0x84, 0x50, 0x40}));
    // 0 11111111
    EXPECT_EQ(written([](ItemWriter& w) { w.AbsoluteByte(0xFF); }),
              (std::vector<uint8_t>{0x7F, 0x80}));
    // 1 01 00110100 00010010: the value goes low byte first
    EXPECT_EQ(written([](ItemWriter& w) { w.RelocatableWord(AddressType::CodeRelative, 0x1234); }),
              (std::vector<uint8_t>{0xA6, 0x82, 0x40}));
    // 1000111 01 00000010 00000001 010 'X' 'Y': address first, then name
    EXPECT_EQ(written([](ItemWriter& w) {
                  w.AddressNameItem(LinkItemCode::DefineEntryPoint, AddressType::CodeRelative,
                                    0x0102, "XY");
              }),
              (std::vector<uint8_t>{0x8E, 0x81, 0x00, 0xA5, 0x85, 0x90}));
}

// The first call passes a maximum of 6; the second relies on the default of 7, the largest number
// the 3-bit count field can hold. The cut name must also set the count, or the reader would lose
// its place in the bits that follow.
TEST(ItemWriter, NamesAreCutToTheCallersMaximum) {
    std::vector<uint8_t> bytes = written([](ItemWriter& w) {
        w.NameItem(LinkItemCode::EntrySymbol, "LONGNAME1", 6);
        w.NameItem(LinkItemCode::ProgramName, "PROGRAMX");
    });
    BitReader r(bytes);
    LinkItem item;
    ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
    EXPECT_EQ(item.NameView(), "LONGNA");
    // The first item has 7 + 3 + 48 = 58 bits, so this one starts two bits into a byte.
    ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
    EXPECT_EQ(item.NameView(), "PROGRAM");
    EXPECT_EQ(item.count, 7);
}

// Every item kind written and read back with exactly its fields.
TEST(ItemReader, RoundTripsEveryKind) {
    // Fields that an item does not carry are listed as Absolute, 0 or an empty name, and type,
    // value and name are compared for every kind but AbsoluteByte. The code of the first two
    // entries is a filler that is never compared.
    struct Expect {
        ItemKind kind;
        LinkItemCode code;
        AddressType type;
        uint16_t value;
        std::string name;
        uint8_t byte;
    };
    using C = LinkItemCode;
    using T = AddressType;
    // EndModule and EndFile have to stay last: the reader skips to a byte boundary after the one,
    // and the end check below allows only for the fill bits of the other.
    const std::vector<Expect> items = {
        {ItemKind::AbsoluteByte, C::EndFile, T::Absolute, 0, "", 0x5A},
        {ItemKind::RelocatableWord, C::EndFile, T::DataRelative, 0xBEEF, "", 0},
        {ItemKind::Special, C::EntrySymbol, T::Absolute, 0, "ENTRY", 0},
        {ItemKind::Special, C::SelectCommonBlock, T::Absolute, 0, "BLK", 0},
        {ItemKind::Special, C::ProgramName, T::Absolute, 0, "MAIN", 0},
        {ItemKind::Special, C::RequestLibrarySearch, T::Absolute, 0, "MYLIB", 0},
        {ItemKind::Special, C::ExtensionItem, T::Absolute, 0, "A\x08", 0},
        {ItemKind::Special, C::DefineCommonSize, T::Absolute, 0x0010, "BLK", 0},
        {ItemKind::Special, C::ChainExternal, T::CodeRelative, 0x0021, "PUTC", 0},
        {ItemKind::Special, C::DefineEntryPoint, T::CommonRelative, 0x0003, "E", 0},
        {ItemKind::Special, C::ExternalMinusOffset, T::Absolute, 0x0004, "", 0},
        {ItemKind::Special, C::ExternalPlusOffset, T::DataRelative, 0x0005, "", 0},
        {ItemKind::Special, C::DefineDataSize, T::Absolute, 0x0006, "", 0},
        {ItemKind::Special, C::SetLocationCounter, T::CodeRelative, 0x0007, "", 0},
        {ItemKind::Special, C::ChainAddress, T::CodeRelative, 0x0008, "", 0},
        {ItemKind::Special, C::DefineProgramSize, T::CodeRelative, 0x0009, "", 0},
        {ItemKind::Special, C::EndModule, T::CodeRelative, 0x000A, "", 0},
        {ItemKind::Special, C::EndFile, T::Absolute, 0, "", 0},
    };
    VectorSink sink;
    BitWriter bits(sink);
    ItemWriter w(bits);
    for (const Expect& e : items) {
        if (e.kind == ItemKind::AbsoluteByte) {
            w.AbsoluteByte(e.byte);
        } else if (e.kind == ItemKind::RelocatableWord) {
            w.RelocatableWord(e.type, e.value);
        } else {
            // Built from its parts so that one path serves every code; the address must come
            // before the name, as in DefineCommonSize, which has both.
            w.Special(e.code);
            if (HasAddressField(e.code)) w.Address(e.type, e.value);
            if (HasNameField(e.code)) w.Name(e.name);
            // Special does not pad, but ReadItem goes on at the next whole byte after EndModule.
            // The items up to here take 553 bits, so 7 fill bits are needed; without them EndFile
            // would start where the reader skips.
            if (e.code == C::EndModule) bits.Flush();
        }
    }
    bits.Flush();

    BitReader r(sink.bytes);
    for (const Expect& e : items) {
        LinkItem item;
        ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
        EXPECT_EQ(item.kind, e.kind);
        if (e.kind == ItemKind::AbsoluteByte) {
            EXPECT_EQ(item.byte, e.byte);
            continue;
        }
        if (e.kind == ItemKind::Special) {
            EXPECT_EQ(item.code, e.code);
        }
        EXPECT_EQ(item.type, e.type);
        EXPECT_EQ(item.value, e.value);
        EXPECT_EQ(item.NameView(), e.name);
    }
    r.DiscardRest();  // the fill bits of the EndFile byte
    EXPECT_TRUE(r.AtEnd());
}

// A count of 0 cannot mean an empty extension item: the reader takes one character and reports a
// count of 1. Taken literally, the bits of 'A' would be read as the next item.
TEST(ItemReader, ExtensionCountZeroCarriesOneCharacter) {
    // 1000100 (ExtensionItem) 000 01000001 ('A')
    std::vector<uint8_t> bytes{0x88, 0x10, 0x40};
    BitReader r(bytes);
    LinkItem item;
    ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
    EXPECT_EQ(item.code, LinkItemCode::ExtensionItem);
    EXPECT_EQ(item.count, 1);
    EXPECT_EQ(item.name[0], 'A');
}

// The first character gives the extension type and uses up one of the 7 places, so an external
// name keeps only 6. A value is its address type and then the word, low byte first: 0x1234 becomes
// 34 12.
TEST(ItemReader, RpnExtensionItemsHaveTheirFixedCounts) {
    std::vector<uint8_t> bytes = written([](ItemWriter& w) {
        w.RpnValueItem(AddressType::CodeRelative, 0x1234);
        w.RpnExternalItem("LONGNAME");
        w.RpnOperatorItem(RpnOperator::HighByte);
    });
    BitReader r(bytes);
    LinkItem item;
    ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
    EXPECT_EQ(item.NameView(), std::string_view("C\x01\x34\x12", 4));
    ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
    EXPECT_EQ(item.NameView(), "BLONGNA");
    ASSERT_EQ(ReadItem(r, item), ReadStatus::Ok);
    EXPECT_EQ(item.NameView(), std::string_view("A\x03", 2));
}

TEST(IntelHex, RecordLines) {
    const uint8_t one[] = {0x01};
    // 01 + 00 + 00 + 00 + 01 = 02, and its two's complement is FE.
    EXPECT_EQ(HexDataRecord(0x0000, one), ":0100000001FE\n");
    EXPECT_EQ(HexEndRecord(0x0000), ":00000001FF\n");
    // The address counts in the checksum of an end record too: 00 + 01 + 00 + 01 = 02 gives FE,
    // where address 0000 gave FF.
    EXPECT_EQ(HexEndRecord(0x0100), ":00010001FE\n");
    const uint8_t three[] = {0xA9, 0x00, 0x60};
    // 03 + 02 + 00 + A9 + 00 + 60 = 0x10E; low byte 0E; complement F2
    EXPECT_EQ(HexDataRecord(0x0200, three), ":03020000A90060F2\n");
}
