// Intel HEX record lines, shared by the assembler's and the linker's HEX output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace objfmt {

// Appends value as exactly `digits` upper-case hexadecimal digits (the lowest ones).
void AppendHex(std::string& out, uint32_t value, unsigned digits);

// The longest data record line: 255 bytes with the colon, the fields, the checksum and CR LF.
inline constexpr size_t kHexRecordLineMax = 1 + 8 + 2 * 255 + 2 + 2;

// Formats a data record (type 00) of at most 255 bytes, ending with CR LF, at
// `out` (room for kHexRecordLineMax characters); returns its length.
size_t FormatHexDataRecord(char* out, uint16_t address, std::span<const uint8_t> bytes);

// A data record (type 00) of at most 255 bytes, ending with "\n".
std::string HexDataRecord(uint16_t address, std::span<const uint8_t> bytes);

// The end-of-file record (type 01) carrying the start address, ending with "\n".
std::string HexEndRecord(uint16_t start);

}  // namespace objfmt
