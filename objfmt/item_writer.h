// Writes REL link items onto a BitWriter.
#pragma once

#include <cstdint>
#include <string_view>

#include "objfmt/bit_writer.h"
#include "objfmt/link_item.h"

namespace objfmt {

class ItemWriter {
public:
    explicit ItemWriter(BitWriter& bits) : bits_(bits) {}

    // 0, then the data byte.
    void AbsoluteByte(uint8_t b);
    // 1, the 2-bit type (1 to 3), then the value low byte first.
    void RelocatableWord(AddressType type, uint16_t value);
    // The 7 leading bits of a special item: 0x40 plus the code.
    void Special(LinkItemCode code);
    // 2-bit type, then the 16-bit value low byte first.
    void Address(AddressType type, uint16_t value);
    // 3-bit count, then the characters; the name is cut to max_len (at most 7).
    void Name(std::string_view text, unsigned max_len = kMaxNameLength);

    // Convenience forms of whole special items.
    void NameItem(LinkItemCode code, std::string_view text, unsigned max_len = kMaxNameLength);
    void AddressItem(LinkItemCode code, AddressType type, uint16_t value);
    void AddressNameItem(LinkItemCode code, AddressType type, uint16_t value,
                         std::string_view text, unsigned max_len = kMaxNameLength);
    // EndModule with its start address, then zero bits to the byte boundary.
    void EndModule(AddressType type, uint16_t value);
    // EndFile, then zero bits to the byte boundary.
    void EndFile();

    // Extension items of a relocation expression.
    void RpnOperatorItem(RpnOperator op);
    void RpnExternalItem(std::string_view symbol);  // name cut to 6 characters
    void RpnValueItem(AddressType type, uint16_t value);

    BitWriter& bits() { return bits_; }

private:
    BitWriter& bits_;
};

}  // namespace objfmt
