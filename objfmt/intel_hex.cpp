/*
 * Builds Intel HEX record lines as text. One formatter writes a data record with CR LF into the
 * caller's buffer, and the string form calls it and then shortens the ending to a bare newline.
 * The end record is assembled on its own from AppendHex.
 */
#include "objfmt/intel_hex.h"

namespace objfmt {

void AppendHex(std::string& out, uint32_t value, unsigned digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    // The highest digit goes out first: 0x1A2B with 4 digits is shifted by 12, 8, 4 and 0.
    for (unsigned i = digits; i-- > 0;) out.push_back(kDigits[(value >> (4 * i)) & 0xF]);
}

// Checksum: two's complement of the low byte of count + address bytes + data.
size_t FormatHexDataRecord(char* out, uint16_t address, std::span<const uint8_t> bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    char* p = out;
    auto put = [&p](unsigned byte) {
        p[0] = kDigits[(byte >> 4) & 0xF];
        p[1] = kDigits[byte & 0xF];
        p += 2;
    };
    // The record type is 0 here, so it adds nothing to the sum.
    unsigned sum = static_cast<unsigned>(bytes.size()) + (address >> 8) + (address & 0xFF);
    *p++ = ':';
    put(static_cast<unsigned>(bytes.size()));
    put(address >> 8);
    put(address & 0xFF);
    put(0);
    for (uint8_t b : bytes) {
        put(b);
        sum += b;
    }
    // The outer mask matters when the sum's low byte is 0: 0x100 must become 00.
    put((0x100 - (sum & 0xFF)) & 0xFF);
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<size_t>(p - out);
}

std::string HexDataRecord(uint16_t address, std::span<const uint8_t> bytes) {
    char line[kHexRecordLineMax];
    size_t n = FormatHexDataRecord(line, address, bytes);
    line[n - 2] = '\n';  // the caller's text writer gives the CR LF
    return std::string(line, n - 1);
}

std::string HexEndRecord(uint16_t start) {
    std::string line = ":00";
    AppendHex(line, start, 4);
    line += "01";
    // The 1 is the record type; start 0 gives checksum FF.
    unsigned sum = static_cast<unsigned>((start >> 8) + (start & 0xFF) + 1);
    AppendHex(line, (0x100 - (sum & 0xFF)) & 0xFF, 2);
    line += '\n';
    return line;
}

}  // namespace objfmt
