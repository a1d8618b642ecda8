#include "asm/error_tables.h"

#include <array>

#include "host/messages.h"

namespace tvx {
namespace {

// Every numbered message; numbers 0, 19 and 23 have no text.
constexpr host::NumberedMessage<ErrorNumber> kErrorMessages[] = {
    {kErrOutOfMemory, "** Out of Memory **\a"},
    {kErrControlChar, "Control character in file"},
    {kErrIllegalDigit, "Illegal digit in integer constant"},
    {kErrExtraneous, "Extraneous characters on line"},
    {kErrInvalidOperator, "Invalid operator"},
    {kErrBadOperand, "Invalid or missing operand"},
    {kErrMissingInserted, "Missing \"%s\" - Inserted"},
    {kErrOutOfRange, "Operand out of range"},
    {kErrIllegalOperandValue, "Illegal operand value"},
    {kErrRelocatable, "Illegal relocatable or external argument"},
    {kErrMissingLabelDollar, "Missing label - \"$\" assumed"},
    {kErrUndefinedLabel, "Undefined label"},
    {kErrRedefined, "Attempt to redefine label"},
    {kErrPhase, "Label value differs on Pass 2"},
    {kErrMissingLabel, "Missing label"},
    {kErrEmptyString, "Empty string"},
    {kErrDivideByZero, "Attempted division by zero - ignored"},
    {kErrElseEndif, "ELSE/ENDIF without preceding IF"},
    {kErrMissingParameter, "Missing parameter"},
    {kErrMacroOperator, "Illegal placement of macro operator"},
    {kErrOutsideMacro, "\"%s\" used outside of macro call"},
    {kErrTooManyOnLine, "More than %u errors on this line"},
    {kErrExternalStart, "Illegal use of external argument"},
    {kErrNoLocals, "No local labels defined"},
    {kErrOneLocal, "Only one LOCAL is allowed per macro"},
    {kErrModuleNameClash, "Name is the same as \"%s\" in its first 6 characters"},
    {kErrIncludeLoop, "File included within itself - INCLUDE ignored"},
    {kErrNotOnThisCpu, "\"%s\" is not an instruction of this CPU"},
};

static_assert(host::NumbersRise(kErrorMessages));

// Every warning message; a "%s" takes the argument.
constexpr host::NumberedMessage<WarningNumber> kWarningMessages[] = {
    {kWarnNameAlone, "\"%s\" alone is taken as a label"},
    {kWarnLineCut, "Line longer than 130 characters - the rest is ignored"},
    {kWarnModuleNameCut, "\"%s\" is cut to 6 characters in the REL module"},
    {kWarnMacroDefinedAgain, "Macro \"%s\" defined again - its first definition is kept"},
};

static_assert(host::NumbersRise(kWarningMessages));

// Indexed by Descriptor.
constexpr ErrorDescriptor kDescriptors[] = {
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
};
static_assert(std::size(kDescriptors) == static_cast<size_t>(Descriptor::Count), "one row per Descriptor");

}  // namespace

// The table text of an error number, or empty.
std::string_view ErrorMessage(unsigned number) {
    return host::MessageText(kErrorMessages, number);
}

// The table text of a warning number, or empty.
std::string_view WarningMessage(unsigned number) {
    return host::MessageText(kWarningMessages, number);
}

// The descriptor record of a descriptor name.
const ErrorDescriptor& DescriptorOf(Descriptor d) { return kDescriptors[static_cast<size_t>(d)]; }

}  // namespace tvx
