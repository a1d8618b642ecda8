/*
 * Copies a name byte by byte, replacing those the chosen mode does not show with hex escapes.
 */
#include "objfmt/name_text.h"

#include <cstdint>

namespace objfmt {

std::string ShownName(std::string_view name, NameEscapes escapes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        uint8_t b = static_cast<uint8_t>(c);
        // Byte 0xC3 stays raw under Controls but becomes \xC3 otherwise.
        bool plain = escapes == NameEscapes::Controls ? b >= 0x20 && b != 0x7F : b > 0x20 && b < 0x7F;
        // Tested before plain, which is true for a backslash in both modes.
        if (b == '\\') {
            out += "\\\\";
        } else if (plain) {
            out += c;
        } else {
            out += "\\x";
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        }
    }
    return out;
}

}  // namespace objfmt
