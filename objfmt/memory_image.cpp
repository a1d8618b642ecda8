#include "objfmt/memory_image.h"

namespace objfmt {

MemoryImage::MemoryImage(Range range) : range_(range), bytes_(0x10000), origin_(0x10000) {}

// Stores the byte unless its address is beyond memory, outside the range or taken (unless replaced).
MemoryImage::Placed MemoryImage::Place(uint32_t address, uint8_t byte, uint8_t origin, bool replace) {
    if (address > 0xFFFF) return Placed::BeyondMemory;
    if ((range_.first && address < *range_.first) || (range_.last && address > *range_.last))
        return Placed::Outside;
    if (origin_[address] != 0 && !replace) return Placed::Overlap;
    bytes_[address] = byte;
    origin_[address] = origin;
    if (address < low_) low_ = address;
    if (address > high_) high_ = address;
    return Placed::Ok;
}

// The range's limits where given, else the lowest and highest byte placed.
std::optional<std::pair<uint16_t, uint16_t>> MemoryImage::Extent() const {
    bool placed = low_ <= high_;
    if (!placed && !(range_.first && range_.last)) return std::nullopt;
    uint32_t first = range_.first ? *range_.first : low_;
    uint32_t last = range_.last ? *range_.last : high_;
    if (first > last) return std::nullopt;
    return std::pair<uint16_t, uint16_t>(uint16_t(first), uint16_t(last));
}

// The load address for a PRG, then the bytes from the first address to the last.
std::vector<uint8_t> MemoryImage::FileBytes(uint8_t fill, bool prg) const {
    std::vector<uint8_t> out;
    std::optional<std::pair<uint16_t, uint16_t>> extent = Extent();
    uint16_t first = extent ? extent->first : uint16_t(range_.first.value_or(0));
    if (prg) {
        out.push_back(uint8_t(first & 0xFF));
        out.push_back(uint8_t(first >> 8));
    }
    if (!extent) return out;
    out.reserve(out.size() + (size_t(extent->second) - extent->first + 1));
    for (uint32_t a = extent->first; a <= extent->second; ++a) out.push_back(origin_[a] ? bytes_[a] : fill);
    return out;
}

// Whether the name ends in ".prg", in any case.
bool IsPrgName(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'r' && (ext[3] | 0x20) == 'g';
}

}  // namespace objfmt
