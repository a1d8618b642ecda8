#include "objfmt/item_writer.h"

namespace objfmt {

// Writes an AbsoluteByte item.
void ItemWriter::absolute_byte(uint8_t b) {
    bits_.put(1, 0);
    bits_.put(8, b);
}

// Writes a RelocatableWord item.
void ItemWriter::relocatable_word(AddressType type, uint16_t value) {
    bits_.put(1, 1);
    bits_.put(2, static_cast<uint8_t>(type));
    bits_.put(8, value & 0xFF);
    bits_.put(8, value >> 8);
}

// Writes the 7-bit head of a special item.
void ItemWriter::special(LinkItemCode code) {
    bits_.put(7, static_cast<uint16_t>(0x40 + static_cast<uint8_t>(code)));
}

// Writes an 18-bit address field.
void ItemWriter::address(AddressType type, uint16_t value) {
    bits_.put(2, static_cast<uint8_t>(type));
    bits_.put(8, value & 0xFF);
    bits_.put(8, value >> 8);
}

// Writes a name field, cut to the caller's maximum.
void ItemWriter::name(std::string_view text, unsigned max_len) {
    if (max_len > kMaxNameLength) max_len = kMaxNameLength;
    if (text.size() > max_len) text = text.substr(0, max_len);
    bits_.put(3, static_cast<uint16_t>(text.size()));
    for (char c : text) bits_.put(8, static_cast<uint8_t>(c));
}

// Writes a special item that carries only a name.
void ItemWriter::name_item(LinkItemCode code, std::string_view text, unsigned max_len) {
    special(code);
    name(text, max_len);
}

// Writes a special item that carries only an address.
void ItemWriter::address_item(LinkItemCode code, AddressType type, uint16_t value) {
    special(code);
    address(type, value);
}

// Writes a special item with an address and then a name.
void ItemWriter::address_name_item(LinkItemCode code, AddressType type, uint16_t value,
                                   std::string_view text, unsigned max_len) {
    special(code);
    address(type, value);
    name(text, max_len);
}

// Closes a module: EndModule, then fill to the byte boundary.
void ItemWriter::end_module(AddressType type, uint16_t value) {
    address_item(LinkItemCode::EndModule, type, value);
    bits_.flush();
}

// Closes a file: EndFile, then fill to the byte boundary.
void ItemWriter::end_file() {
    special(LinkItemCode::EndFile);
    bits_.flush();
}

// Writes an RpnOperator extension item.
void ItemWriter::rpn_operator(RpnOperator op) {
    special(LinkItemCode::ExtensionItem);
    bits_.put(3, 2);
    bits_.put(8, kExtRpnOperator);
    bits_.put(8, static_cast<uint8_t>(op));
}

// Writes an RpnExternal extension item for a symbol name of at most 6 characters.
void ItemWriter::rpn_external(std::string_view symbol) {
    if (symbol.size() > 6) symbol = symbol.substr(0, 6);
    special(LinkItemCode::ExtensionItem);
    bits_.put(3, static_cast<uint16_t>(1 + symbol.size()));
    bits_.put(8, kExtRpnExternal);
    for (char c : symbol) bits_.put(8, static_cast<uint8_t>(c));
}

// Writes an RpnValue extension item.
void ItemWriter::rpn_value(AddressType type, uint16_t value) {
    special(LinkItemCode::ExtensionItem);
    bits_.put(3, 4);
    bits_.put(8, kExtRpnValue);
    bits_.put(8, static_cast<uint8_t>(type));
    bits_.put(8, value & 0xFF);
    bits_.put(8, value >> 8);
}

}  // namespace objfmt
