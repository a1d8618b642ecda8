// Number, name and column formatting shared by tvdump's outputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objfmt/link_item.h"

namespace tvdump {

// Exactly `digits` upper-case hexadecimal digits (the lowest ones of value).
std::string HexDigits(uint64_t value, unsigned digits);
// The same with "0x" in front.
std::string Hex(uint64_t value, unsigned digits);

// A name as text: printable characters as they are, a backslash as "\\",
// every other byte as "\xNN", so that a name never holds a blank or a control.
std::string NameText(std::string_view name);
// A name as a JSON string, quotes included; bytes above 0x7F stand for U+0080 to U+00FF.
std::string JsonString(std::string_view text);
// A file name as a JSON string: valid UTF-8 as it is; each byte that is not part of
// valid UTF-8 as U+FFFD, the character that says a byte could not be read as text.
std::string JsonFileName(std::string_view name);
// Whether text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);

// text, then blanks up to width; at least one blank when text is as wide or wider.
std::string Column(std::string_view text, size_t width);

// "ASEG", "CSEG", "DSEG" or "COMMON".
std::string_view SegmentName(objfmt::AddressType type);

// "BIT", "DATA" or "IDATA" for the names of the extension spaces, else empty.
std::string_view SpaceName(std::string_view name);
// The name of a COMMON block as the linker reports it: "BIT", "DATA" and "IDATA"
// for the extension spaces, otherwise the name as text.
std::string BlockName(std::string_view name);
// The same as a JSON string: a space by its name, any other block as every name.
std::string JsonBlockName(std::string_view name);

// The name of a special item's code, such as "ProgramName".
std::string_view ItemCodeName(objfmt::LinkItemCode code);
// The name of RPN operator code 1 to 11, such as "StoreByte"; empty for others.
std::string_view OperatorName(uint8_t op);

}  // namespace tvdump
