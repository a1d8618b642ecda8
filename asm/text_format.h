// Texts as the assembler writes them: joined parts, counts and fixed-width numbers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tvx {

// Joins texts into one string (messages are built this way throughout).
inline std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s.append(p);
    return s;
}

// "N error" or "N errors".
inline std::string ErrorCount(uint64_t total) {
    return Concat({std::to_string(total), " error", total == 1 ? "" : "s"});
}

// An unsigned 16-bit value in a base: digits 0 = as few as needed, else exactly that many.
std::string FormatNumber(uint32_t value, unsigned base, unsigned digits);

}  // namespace tvx
