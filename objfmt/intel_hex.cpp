#include "objfmt/intel_hex.h"

namespace objfmt {

void append_hex(std::string& out, uint32_t value, unsigned digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned i = digits; i-- > 0;) out.push_back(kDigits[(value >> (4 * i)) & 0xF]);
}

// Checksum: two's complement of the low byte of count + address bytes + data.
std::string hex_data_record(uint16_t address, std::span<const uint8_t> bytes) {
    std::string line = ":";
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF);
    append_hex(line, static_cast<uint32_t>(bytes.size()), 2);
    append_hex(line, address, 4);
    line += "00";
    for (uint8_t b : bytes) {
        append_hex(line, b, 2);
        sum += b;
    }
    append_hex(line, (0x100 - (sum & 0xFF)) & 0xFF, 2);
    line += '\n';
    return line;
}

std::string hex_end_record(uint16_t start) {
    std::string line = ":00";
    append_hex(line, start, 4);
    line += "01";
    unsigned sum = (start >> 8) + (start & 0xFF) + 1;
    append_hex(line, (0x100 - (sum & 0xFF)) & 0xFF, 2);
    line += '\n';
    return line;
}

}  // namespace objfmt
