#include "objfmt/bit_writer.h"

namespace objfmt {

// Places the field's highest bits into the free low part of the current byte.
void BitWriter::Put(unsigned n, uint16_t value) {
    if (n == 0 || n > 16) return;
    uint32_t field = value & ((1u << n) - 1u);
    while (n > 0) {
        unsigned take = n < free_ ? n : free_;
        uint32_t bits = (field >> (n - take)) & ((1u << take) - 1u);
        current_ = static_cast<uint8_t>(current_ | (bits << (free_ - take)));
        free_ -= take;
        n -= take;
        if (free_ == 0) {
            sink_.PutByte(current_);
            current_ = 0;
            free_ = 8;
        }
    }
}

// Writes the byte under construction, if any bit is pending.
void BitWriter::Flush() {
    if (free_ == 8) return;
    sink_.PutByte(current_);
    current_ = 0;
    free_ = 8;
}

}  // namespace objfmt
