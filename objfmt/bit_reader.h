// Reads fields of 1 to 16 bits from a byte buffer, most significant bit first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace objfmt {

class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes), end_(uint64_t(bytes.size()) * 8) {}

    // Gets n bits (1 <= n <= 16) into value; false when the buffer ends first
    // (every bit is then taken, as if read up to the end).
    bool Get(unsigned n, uint16_t& value) {
        if (bit_ + n > end_) {
            bit_ = end_;
            return false;
        }
        value = static_cast<uint16_t>((Window() << (bit_ & 7)) >> (64 - n));
        bit_ += n;
        return true;
    }
    // Gets n bits (1 <= n <= 57) at once, as Get does: a whole address field or
    // the characters of a name with one shift of the 64-bit window.
    bool GetWide(unsigned n, uint64_t& value) {
        if (bit_ + n > end_) {
            bit_ = end_;
            return false;
        }
        value = (Window() << (bit_ & 7)) >> (64 - n);
        bit_ += n;
        return true;
    }
    // True when every bit of the buffer has been read.
    bool AtEnd() const { return bit_ >= end_; }
    // Drops the unread bits of the current byte.
    void DiscardRest() { bit_ = (bit_ + 7) & ~uint64_t(7); }
    // Byte position of the next unread byte: the byte after a partly read one.
    size_t Tell() const { return static_cast<size_t>((bit_ + 7) >> 3); }
    // Continues reading at the start of byte pos (clamped to the end).
    void Seek(size_t pos);
    size_t size() const { return bytes_.size(); }

private:
    // The 64 bits from the start of the byte that holds the next unread bit, most
    // significant first; beyond the buffer's end they are zero.
    uint64_t Window() const {
        size_t at = static_cast<size_t>(bit_ >> 3);
        if (at + 8 > bytes_.size()) return TailWindow(at);
        uint64_t w;
        std::memcpy(&w, bytes_.data() + at, 8);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        return w;
    }
    uint64_t TailWindow(size_t at) const;

    std::span<const uint8_t> bytes_;
    uint64_t end_;      // number of bits in the buffer
    uint64_t bit_ = 0;  // next bit to read
};

}  // namespace objfmt
