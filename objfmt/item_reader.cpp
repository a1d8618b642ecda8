#include "objfmt/item_reader.h"

#include <bit>
#include <cstring>

namespace objfmt {
namespace {

// The value of a 16-bit field as it travels: low byte first, then high byte.
uint16_t LowFirst(uint64_t field) { return static_cast<uint16_t>(((field & 0xFF) << 8) | ((field >> 8) & 0xFF)); }

// Reads an 18-bit address field (type, low byte, high byte) into the item, in one piece.
bool ReadAddress(BitReader& bits, LinkItem& item) {
    uint64_t field;
    if (!bits.GetWide(18, field)) return false;
    item.type = static_cast<AddressType>(field >> 16);
    item.value = LowFirst(field & 0xFFFF);
    return true;
}

// Reads a name field, its characters in one piece; an extension item's count of 0 means 1.
bool ReadName(BitReader& bits, LinkItem& item, bool extension) {
    uint16_t count;
    if (!bits.Get(3, count)) return false;
    if (extension && count == 0) count = 1;
    if (count > kMaxNameLength) return false;  // three bits cannot hold more; the buffer has room for no more
    item.count = static_cast<uint8_t>(count);
    if (count > 0) {
        uint64_t chars;
        if (!bits.GetWide(8 * count, chars)) return false;
        // The first character to the highest byte, the zeros after the last below it.
        uint64_t text = chars << (64 - 8 * count);
        if constexpr (std::endian::native == std::endian::little) {
            text = __builtin_bswap64(text);
            std::memcpy(item.name, &text, sizeof item.name);
        } else {
            for (unsigned i = 0; i <= kMaxNameLength; ++i) item.name[i] = static_cast<char>(text >> (56 - 8 * i));
        }
    } else {
        item.name[0] = 0;
    }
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
        uint16_t word;
        if (!bits.Get(16, word)) return ReadStatus::Truncated;
        item.kind = ItemKind::RelocatableWord;
        item.type = static_cast<AddressType>(v);
        item.value = LowFirst(word);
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
