#include "objfmt/bit_reader.h"

namespace objfmt {

// Builds the value bit by bit, loading a new byte whenever the current one is used up.
bool BitReader::Get(unsigned n, uint16_t& value) {
    uint32_t result = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (left_ == 0) {
            if (next_ >= bytes_.size()) return false;
            current_ = bytes_[next_++];
            left_ = 8;
        }
        --left_;
        result = (result << 1) | ((current_ >> left_) & 1u);
    }
    value = static_cast<uint16_t>(result);
    return true;
}

// Moves to a byte boundary at pos.
void BitReader::Seek(size_t pos) {
    next_ = pos < bytes_.size() ? pos : bytes_.size();
    left_ = 0;
}

}  // namespace objfmt
