#include "objfmt/intel_hex.h"

namespace objfmt {

void AppendHex(std::string& out, uint32_t value, unsigned digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned i = digits; i-- > 0;) out.push_back(kDigits[(value >> (4 * i)) & 0xF]);
}

// Checksum: two's complement of the low byte of count + address bytes + data.
std::string HexDataRecord(uint16_t address, std::span<const uint8_t> bytes) {
    std::string line = ":";
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF);
    AppendHex(line, static_cast<uint32_t>(bytes.size()), 2);
    AppendHex(line, address, 4);
    line += "00";
    for (uint8_t b : bytes) {
        AppendHex(line, b, 2);
        sum += b;
    }
    AppendHex(line, (0x100 - (sum & 0xFF)) & 0xFF, 2);
    line += '\n';
    return line;
}

std::string HexEndRecord(uint16_t start) {
    std::string line = ":00";
    AppendHex(line, start, 4);
    line += "01";
    unsigned sum = (start >> 8) + (start & 0xFF) + 1;
    AppendHex(line, (0x100 - (sum & 0xFF)) & 0xFF, 2);
    line += '\n';
    return line;
}

}  // namespace objfmt
