#include "objfmt/item_writer.h"

namespace objfmt {

// Writes an AbsoluteByte item.
void ItemWriter::AbsoluteByte(uint8_t b) {
    bits_.Put(1, 0);
    bits_.Put(8, b);
}

// Writes a RelocatableWord item.
void ItemWriter::RelocatableWord(AddressType type, uint16_t value) {
    bits_.Put(1, 1);
    bits_.Put(2, static_cast<uint8_t>(type));
    bits_.Put(8, value & 0xFF);
    bits_.Put(8, value >> 8);
}

// Writes the 7-bit head of a special item.
void ItemWriter::Special(LinkItemCode code) {
    bits_.Put(7, static_cast<uint16_t>(0x40 + static_cast<uint8_t>(code)));
}

// Writes an 18-bit address field.
void ItemWriter::Address(AddressType type, uint16_t value) {
    bits_.Put(2, static_cast<uint8_t>(type));
    bits_.Put(8, value & 0xFF);
    bits_.Put(8, value >> 8);
}

// Writes a name field, cut to the caller's maximum.
void ItemWriter::Name(std::string_view text, unsigned max_len) {
    if (max_len > kMaxNameLength) max_len = kMaxNameLength;
    if (text.size() > max_len) text = text.substr(0, max_len);
    bits_.Put(3, static_cast<uint16_t>(text.size()));
    for (char c : text) bits_.Put(8, static_cast<uint8_t>(c));
}

// Writes a special item that carries only a name.
void ItemWriter::NameItem(LinkItemCode code, std::string_view text, unsigned max_len) {
    Special(code);
    Name(text, max_len);
}

// Writes a special item that carries only an address.
void ItemWriter::AddressItem(LinkItemCode code, AddressType type, uint16_t value) {
    Special(code);
    Address(type, value);
}

// Writes a special item with an address and then a name.
void ItemWriter::AddressNameItem(LinkItemCode code, AddressType type, uint16_t value,
                                 std::string_view text, unsigned max_len) {
    Special(code);
    Address(type, value);
    Name(text, max_len);
}

// Closes a module: EndModule, then fill to the byte boundary.
void ItemWriter::EndModule(AddressType type, uint16_t value) {
    AddressItem(LinkItemCode::EndModule, type, value);
    bits_.Flush();
}

// Closes a file: EndFile, then fill to the byte boundary.
void ItemWriter::EndFile() {
    Special(LinkItemCode::EndFile);
    bits_.Flush();
}

// Writes an RpnOperator extension item.
void ItemWriter::RpnOperatorItem(RpnOperator op) {
    Special(LinkItemCode::ExtensionItem);
    bits_.Put(3, 2);
    bits_.Put(8, kExtRpnOperator);
    bits_.Put(8, static_cast<uint8_t>(op));
}

// Writes an RpnExternal extension item for a symbol name of at most 6 characters.
void ItemWriter::RpnExternalItem(std::string_view symbol) {
    if (symbol.size() > 6) symbol = symbol.substr(0, 6);
    Special(LinkItemCode::ExtensionItem);
    bits_.Put(3, static_cast<uint16_t>(1 + symbol.size()));
    bits_.Put(8, kExtRpnExternal);
    for (char c : symbol) bits_.Put(8, static_cast<uint8_t>(c));
}

// Writes an RpnValue extension item.
void ItemWriter::RpnValueItem(AddressType type, uint16_t value) {
    Special(LinkItemCode::ExtensionItem);
    bits_.Put(3, 4);
    bits_.Put(8, kExtRpnValue);
    bits_.Put(8, static_cast<uint8_t>(type));
    bits_.Put(8, value & 0xFF);
    bits_.Put(8, value >> 8);
}

}  // namespace objfmt
