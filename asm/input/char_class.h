// The character classes of the assembler's source text, one table entry per
// byte value, shared by the lexer, the line scanner and the macro parsing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvx {

// NUL has no class, so that it ends every run of a scan.
enum CharClass : uint8_t { kBlank = 1, kDigit = 2, kLetter = 4, kNameStart = 8, kInComment = 16 };

inline constexpr std::array<uint8_t, 256> kCharClass = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 1; c < 256; ++c) t[static_cast<size_t>(c)] = c == '\n' ? 0 : kInComment;
    t[' '] = t['\t'] = t['\r'] = kBlank | kInComment;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kDigit | kInComment;
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = kLetter | kNameStart | kInComment;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = kLetter | kNameStart | kInComment;
    for (char c : std::string_view("_@?{}~")) t[static_cast<unsigned char>(c)] = kNameStart | kInComment;
    return t;
}();

// Whether a character (or -1, the end) has a bit of the mask.
constexpr bool HasClass(int c, uint8_t mask) {
    return c >= 0 && c < 256 && (kCharClass[static_cast<size_t>(c)] & mask) != 0;
}
constexpr bool IsBlank(int c) { return HasClass(c, kBlank); }
constexpr bool IsDigit(int c) { return HasClass(c, kDigit); }
constexpr bool IsNameStart(int c) { return HasClass(c, kNameStart); }
// A character of a name after its first: a name start or a digit.
constexpr bool IsNameChar(int c) { return HasClass(c, kNameStart | kDigit); }

}  // namespace tvx
