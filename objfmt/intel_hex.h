// Intel HEX record lines, shared by the assembler's and the linker's HEX output.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace objfmt {

// Appends value as exactly `digits` upper-case hexadecimal digits (the lowest ones).
void AppendHex(std::string& out, uint32_t value, unsigned digits);

// A data record (type 00) of at most 255 bytes, ending with "\n".
std::string HexDataRecord(uint16_t address, std::span<const uint8_t> bytes);

// The end-of-file record (type 01) carrying the start address, ending with "\n".
std::string HexEndRecord(uint16_t start);

}  // namespace objfmt
