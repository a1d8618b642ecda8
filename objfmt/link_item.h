// Link items of the REL bit-stream object format: the shared vocabulary of
// the assembler, the linker and the librarian.
#pragma once

#include <cstdint>
#include <string_view>

namespace objfmt {

// Which segment a 16-bit value of an address field is relative to.
enum class AddressType : uint8_t {
    Absolute = 0,
    CodeRelative = 1,
    DataRelative = 2,
    CommonRelative = 3,
};

// The sixteen special link items. The first 7 bits of a special item are
// 0x40 plus this code.
enum class LinkItemCode : uint8_t {
    EntrySymbol = 0,
    SelectCommonBlock = 1,
    ProgramName = 2,
    RequestLibrarySearch = 3,
    ExtensionItem = 4,
    DefineCommonSize = 5,
    ChainExternal = 6,
    DefineEntryPoint = 7,
    ExternalMinusOffset = 8,
    ExternalPlusOffset = 9,
    DefineDataSize = 10,
    SetLocationCounter = 11,
    ChainAddress = 12,
    DefineProgramSize = 13,
    EndModule = 14,
    EndFile = 15,
};

// Operator codes carried by an RpnOperator extension item.
enum class RpnOperator : uint8_t {
    StoreByte = 1,
    StoreWord = 2,
    HighByte = 3,
    LowByte = 4,
    Not = 5,
    Negate = 6,
    Subtract = 7,
    Add = 8,
    Multiply = 9,
    Divide = 10,
    Modulo = 11,
};

// First character of an ExtensionItem's name field: the extension type.
inline constexpr uint8_t kExtRpnOperator = 0x41;  // 'A'
inline constexpr uint8_t kExtRpnExternal = 0x42;  // 'B'
inline constexpr uint8_t kExtRpnValue = 0x43;     // 'C'

// Segments of a module, and the linker's three small extension spaces.
enum class SegmentKind : uint8_t { ASEG, CSEG, DSEG, COMMON, BIT, DATA, IDATA };

// Names of COMMON blocks that stand for the extension spaces.
inline constexpr char kBitSpaceName = 0x02;
inline constexpr char kDataSpaceName = 0x04;
inline constexpr char kIdataSpaceName = 0x09;

// The special item that closes a REL file, written at a byte boundary.
inline constexpr uint8_t kEndFileByte = 0x9E;

// Longest name a name field can carry (3-bit count).
inline constexpr unsigned kMaxNameLength = 7;

enum class ItemKind : uint8_t { AbsoluteByte, RelocatableWord, Special };

// One decoded item, as the readers hand it on.
struct LinkItem {
    ItemKind kind = ItemKind::Special;
    LinkItemCode code = LinkItemCode::EndFile;  // special items only
    uint8_t byte = 0;                            // AbsoluteByte data
    AddressType type = AddressType::Absolute;    // RelocatableWord or address field
    uint16_t value = 0;                          // RelocatableWord or address field
    uint8_t count = 0;                           // characters in name (after the 0-is-1 rule)
    char name[kMaxNameLength + 1] = {};          // zero-terminated name field

    std::string_view NameView() const { return std::string_view(name, count); }
};

// Which fields a special item of this code carries.
constexpr bool HasNameField(LinkItemCode c) {
    return static_cast<uint8_t>(c) <= 7;
}
constexpr bool HasAddressField(LinkItemCode c) {
    uint8_t v = static_cast<uint8_t>(c);
    return v >= 5 && v <= 14;
}

}  // namespace objfmt
