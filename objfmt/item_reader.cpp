#include "objfmt/item_reader.h"

namespace objfmt {
namespace {

// Reads an 18-bit address field into the item.
bool read_address(BitReader& bits, LinkItem& item) {
    uint16_t type, lo, hi;
    if (!bits.get(2, type) || !bits.get(8, lo) || !bits.get(8, hi)) return false;
    item.type = static_cast<AddressType>(type);
    item.value = static_cast<uint16_t>(lo | (hi << 8));
    return true;
}

// Reads a name field; an extension item's count of 0 means 1.
bool read_name(BitReader& bits, LinkItem& item, bool extension) {
    uint16_t count;
    if (!bits.get(3, count)) return false;
    if (extension && count == 0) count = 1;
    item.count = static_cast<uint8_t>(count);
    for (unsigned i = 0; i < count; ++i) {
        uint16_t c;
        if (!bits.get(8, c)) return false;
        item.name[i] = static_cast<char>(c);
    }
    item.name[count] = 0;
    return true;
}

}  // namespace

// Decodes the kind bits, then the fields of that kind or code.
ReadStatus read_item(BitReader& bits, LinkItem& item) {
    item = LinkItem{};
    uint16_t v;
    if (!bits.get(1, v)) return ReadStatus::Truncated;
    if (v == 0) {
        if (!bits.get(8, v)) return ReadStatus::Truncated;
        item.kind = ItemKind::AbsoluteByte;
        item.byte = static_cast<uint8_t>(v);
        return ReadStatus::Ok;
    }
    if (!bits.get(2, v)) return ReadStatus::Truncated;
    if (v != 0) {
        uint16_t lo, hi;
        if (!bits.get(8, lo) || !bits.get(8, hi)) return ReadStatus::Truncated;
        item.kind = ItemKind::RelocatableWord;
        item.type = static_cast<AddressType>(v);
        item.value = static_cast<uint16_t>(lo | (hi << 8));
        return ReadStatus::Ok;
    }
    if (!bits.get(4, v)) return ReadStatus::Truncated;
    item.kind = ItemKind::Special;
    item.code = static_cast<LinkItemCode>(v);
    if (has_address_field(item.code) && !read_address(bits, item)) return ReadStatus::Truncated;
    if (has_name_field(item.code) &&
        !read_name(bits, item, item.code == LinkItemCode::ExtensionItem))
        return ReadStatus::Truncated;
    if (item.code == LinkItemCode::EndModule) bits.discard_rest();
    return ReadStatus::Ok;
}

}  // namespace objfmt
