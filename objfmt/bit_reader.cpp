#include "objfmt/bit_reader.h"

namespace objfmt {

// The window for the last 7 bytes of the buffer, built byte by byte.
uint64_t BitReader::TailWindow(size_t at) const {
    uint64_t w = 0;
    for (size_t i = 0; i < 8; ++i) w = (w << 8) | (at + i < bytes_.size() ? bytes_[at + i] : 0u);
    return w;
}

// Moves to a byte boundary at pos.
void BitReader::Seek(size_t pos) {
    bit_ = uint64_t(pos < bytes_.size() ? pos : bytes_.size()) * 8;
}

}  // namespace objfmt
