#include "asm/error_tables.h"

#include <array>

namespace tvx {
namespace {

// Indexed by error number; numbers 0, 19 and 23 have no text.
constexpr std::array<std::string_view, 28> kErrorMessages = {
    "",
    "** Out of Memory **\a",
    "Control character in file",
    "Illegal digit in integer constant",
    "Extraneous characters on line",
    "Invalid operator",
    "Invalid or missing operand",
    "Missing \"%s\" - Inserted",
    "Operand out of range",
    "Illegal operand value",
    "Illegal relocatable or external argument",
    "Missing label - \"$\" assumed",
    "Undefined label",
    "Attempt to redefine label",
    "Label value differs on Pass 2",
    "Missing label",
    "Empty string",
    "Attempted division by zero - ignored",
    "ELSE/ENDIF without preceding IF",
    "",
    "Missing parameter",
    "Illegal placement of macro operator",
    "\"%s\" used outside of macro call",
    "",
    "More than %u errors on this line",
    "Illegal use of external argument",
    "No local labels defined",
    "Only one LOCAL is allowed per macro",
};

// Indexed by Descriptor.
constexpr std::array<ErrorDescriptor, 21> kDescriptors = {{
    {-1, 5, ""},                                             // BadMnemonic
    {3, 6, "Expecting '#', '<', '>', '(', or address"},      // ExpectAnyOperand3
    {2, 6, "Expecting 8-bit integer"},                       // ExpectByte2
    {3, 6, "Expecting 'A', '<', '>', or address"},           // ExpectShiftOperand3
    {3, 8, "Expecting <0,7>"},                               // ExpectBitNumber3
    {3, 8, "Expecting zero page address"},                   // ExpectZeroPage3
    {1, 8, "(Must be within <-128,+127> bytes)"},            // BranchRange1
    {2, 8, "(Must be within <-128,+127> bytes)"},            // BranchRange2
    {3, 6, "Expecting '#', '<', '>', or address"},           // ExpectImmOrAddress3
    {3, 6, "Expecting '(' or 16-bit address"},               // ExpectJumpOperand3
    {3, 6, "Expecting ')' or ','"},                          // ExpectCloseOrComma3
    {2, 6, "Expecting ')' or ','"},                          // ExpectCloseOrComma2
    {3, 6, "Expecting 16-bit address"},                      // ExpectAbsolute3
    {2, 8, "Expecting <0,7>"},                               // ExpectBitNumber2
    {3, 6, "Expecting '<', '>', '(', or address"},           // ExpectStoreOperand3
    {3, 6, "Expecting 'X' or 'Y'"},                          // ExpectIndex3
    {3, 6, "Expecting '<', '>', or address"},                // ExpectAddress3
    {2, 8, "Expecting zero page address"},                   // ExpectZeroPage2
    {0, 4, ""},                                              // ExtraText
    {0, 6, ""},                                              // BadOperand
    {0, 8, ""},                                              // OutOfRange
}};

}  // namespace

// The table text of an error number, or empty.
std::string_view error_message(unsigned number) {
    return number < kErrorMessages.size() ? kErrorMessages[number] : std::string_view();
}

// The descriptor record of a descriptor name.
const ErrorDescriptor& descriptor(Descriptor d) { return kDescriptors[static_cast<size_t>(d)]; }

}  // namespace tvx
