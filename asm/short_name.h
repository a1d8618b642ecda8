// Names of up to eight bytes as one 64-bit word, so that the lookups of the
// symbol table compare, hash and upper-case a short name without a loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvx {

inline constexpr size_t kShortNameMax = 8;

// The bytes of a name of at most eight bytes, the first in the low byte and
// zeros above the last; two overlapping loads, never a byte past the name.
inline uint64_t PackShortName(const char* p, size_t n) {
    auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
    auto load32 = [&](size_t i) { return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24; };
    auto load16 = [&](size_t i) { return byte(i) | byte(i + 1) << 8; };
    if (n >= 4) return load32(0) | load32(n - 4) << (8 * (n - 4));
    if (n >= 2) return load16(0) | load16(n - 2) << (8 * (n - 2));
    return n ? byte(0) : 0;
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
