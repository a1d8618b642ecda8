#include "objfmt/item_reader.h"

namespace objfmt {
namespace {

// Reads an 18-bit address field into the item.
bool ReadAddress(BitReader& bits, LinkItem& item) {
    uint16_t type, lo, hi;
    if (!bits.Get(2, type) || !bits.Get(8, lo) || !bits.Get(8, hi)) return false;
    item.type = static_cast<AddressType>(type);
    item.value = static_cast<uint16_t>(lo | (hi << 8));
    return true;
}

// Reads a name field; an extension item's count of 0 means 1.
bool ReadName(BitReader& bits, LinkItem& item, bool extension) {
    uint16_t count;
    if (!bits.Get(3, count)) return false;
    if (extension && count == 0) count = 1;
    if (count > kMaxNameLength) return false;  // three bits cannot hold more; the buffer has room for no more
    item.count = static_cast<uint8_t>(count);
    for (unsigned i = 0; i < count; ++i) {
        uint16_t c;
        if (!bits.Get(8, c)) return false;
        item.name[i] = static_cast<char>(c);
    }
    item.name[count] = 0;
    return true;
}

}  // namespace

// Decodes the kind bits, then the fields of that kind or code.
ReadStatus ReadItem(BitReader& bits, LinkItem& item) {
    item = LinkItem{};
    uint16_t v;
    if (!bits.Get(1, v)) return ReadStatus::Truncated;
    if (v == 0) {
        if (!bits.Get(8, v)) return ReadStatus::Truncated;
        item.kind = ItemKind::AbsoluteByte;
        item.byte = static_cast<uint8_t>(v);
        return ReadStatus::Ok;
    }
    if (!bits.Get(2, v)) return ReadStatus::Truncated;
    if (v != 0) {
        uint16_t lo, hi;
        if (!bits.Get(8, lo) || !bits.Get(8, hi)) return ReadStatus::Truncated;
        item.kind = ItemKind::RelocatableWord;
        item.type = static_cast<AddressType>(v);
        item.value = static_cast<uint16_t>(lo | (hi << 8));
        return ReadStatus::Ok;
    }
    if (!bits.Get(4, v)) return ReadStatus::Truncated;
    item.kind = ItemKind::Special;
    item.code = static_cast<LinkItemCode>(v);
    if (HasAddressField(item.code) && !ReadAddress(bits, item)) return ReadStatus::Truncated;
    if (HasNameField(item.code) &&
        !ReadName(bits, item, item.code == LinkItemCode::ExtensionItem))
        return ReadStatus::Truncated;
    if (item.code == LinkItemCode::EndModule) bits.DiscardRest();
    return ReadStatus::Ok;
}

}  // namespace objfmt
