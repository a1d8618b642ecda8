// Names of up to eight bytes as one 64-bit word, so that the lookups of the
// symbol table compare, hash and upper-case a short name without a loop.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tvx {

inline constexpr size_t kShortNameMax = 8;

// The bytes of a name of at most eight bytes, the first in the low byte and
// zeros above the last; two overlapping loads, never a byte past the name.
inline uint64_t PackShortName(const char* p, size_t n) {
    auto load32 = [p](size_t i) {
        uint32_t v;
        std::memcpy(&v, p + i, 4);
        if constexpr (std::endian::native == std::endian::big)
            v = (v >> 24) | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24;
        return static_cast<uint64_t>(v);
    };
    auto load16 = [p](size_t i) {
        uint16_t v;
        std::memcpy(&v, p + i, 2);
        if constexpr (std::endian::native == std::endian::big) v = static_cast<uint16_t>(v >> 8 | v << 8);
        return static_cast<uint64_t>(v);
    };
    if (n >= 4) return load32(0) | load32(n - 4) << (8 * (n - 4));
    if (n >= 2) return load16(0) | load16(n - 2) << (8 * (n - 2));
    return n ? static_cast<unsigned char>(p[0]) : 0;
}

// Whether two names are the same bytes, the short ones compared as packed words.
inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() <= kShortNameMax) return PackShortName(a.data(), a.size()) == PackShortName(b.data(), b.size());
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}
inline uint64_t PackShortName(std::string_view name) { return PackShortName(name.data(), name.size()); }

// A packed name with its letters a-z in upper case; every other byte stays.
constexpr uint64_t UpperCaseLetters(uint64_t packed) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t low7 = packed & ~kHigh;
    uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // high bit set where the byte is 'a' or above
    uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // high bit set where the byte is above 'z'
    uint64_t lower = from_a & ~past_z & ~packed & kHigh;
    return packed - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

}  // namespace tvx
