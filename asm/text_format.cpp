// Numbers as the assembler writes them.
#include "asm/text_format.h"

namespace tvx {

// Writes an unsigned 16-bit value with upper-case digits.
std::string FormatNumber(uint32_t value, unsigned base, unsigned digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (base < 2 || base > 16) base = 16;
    value &= 0xFFFF;
    char buf[20];
    size_t pos = sizeof buf;
    unsigned count = 0;
    do {
        buf[--pos] = kDigits[value % base];
        value /= base;
        ++count;
    } while ((digits == 0 && value != 0) || (digits != 0 && count < digits && pos > 0));
    return std::string(buf + pos, sizeof buf - pos);
}

}  // namespace tvx
