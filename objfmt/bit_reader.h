// Reads fields of 1 to 16 bits from a byte buffer, most significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace objfmt {

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Gets n bits (1 <= n <= 16) into value; false when the buffer ends first.
    bool Get(unsigned n, uint16_t& value);
    // True when every bit of the buffer has been read.
    bool AtEnd() const { return left_ == 0 && next_ >= bytes_.size(); }
    // Drops the unread bits of the current byte.
    void DiscardRest() { left_ = 0; }
    // Byte position of the next unread byte.
    size_t Tell() const { return next_; }
    // Continues reading at the start of byte pos (clamped to the end).
    void Seek(size_t pos);
    size_t size() const { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t next_ = 0;       // next byte to load
    uint8_t current_ = 0;   // byte being read
    unsigned left_ = 0;     // unread bits of current_
};

}  // namespace objfmt
