// The numbered error messages and the error descriptors of the syntax tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/messages.h"

namespace tvx {

// The error numbers; the texts stand beside them in one table (error_tables.cpp).
enum ErrorNumber : uint16_t {
    kErrOutOfMemory = 1,
    kErrControlChar = 2,
    kErrIllegalDigit = 3,
    kErrExtraneous = 4,
    kErrInvalidOperator = 5,
    kErrBadOperand = 6,
    kErrMissingInserted = 7,
    kErrOutOfRange = 8,
    kErrIllegalOperandValue = 9,  // no check raises it; the number keeps its place
    kErrRelocatable = 10,
    kErrMissingLabelDollar = 11,
    kErrUndefinedLabel = 12,
    kErrRedefined = 13,
    kErrPhase = 14,
    kErrMissingLabel = 15,
    kErrEmptyString = 16,
    kErrDivideByZero = 17,
    kErrElseEndif = 18,
    kErrMissingParameter = 20,
    kErrMacroOperator = 21,
    kErrOutsideMacro = 22,
    kErrTooManyOnLine = 24,
    kErrExternalStart = 25,
    kErrNoLocals = 26,
    kErrOneLocal = 27,
    kErrModuleNameClash = 28,
    kErrIncludeLoop = 29,
    kErrNotOnThisCpu = 30,
    kErrAlignRelocatable = 31,
    kErrAssertFailed = 32,
    kErrAssertLinkTime = 33,
    kErrIncbinOpen = 34,
};

// Message text of an error number; empty for numbers without text.
std::string_view ErrorMessage(unsigned number);
// The row of an error number (its text and where its argument goes); null for numbers without text.
const host::NumberedMessage<ErrorNumber>* ErrorRow(unsigned number);

// Warning numbers. A warning reports what the language did with a line that
// may not be what was meant; it changes no output and no error count.
enum WarningNumber : uint16_t {
    kWarnNameAlone = 1,
    kWarnLineCut = 2,
    kWarnModuleNameCut = 3,
    kWarnMacroDefinedAgain = 4,
};

// Message text of a warning number; empty for numbers without text.
std::string_view WarningMessage(unsigned number);
// The row of a warning number; null for numbers without text.
const host::NumberedMessage<WarningNumber>* WarningRow(unsigned number);

// Names of the error descriptors that the syntax network's error nodes carry.
enum class Descriptor : uint8_t {
    BadMnemonic,
    ExpectAnyOperand3,
    ExpectByte2,
    ExpectShiftOperand3,
    ExpectBitNumber3,
    ExpectZeroPage3,
    BranchRange1,
    BranchRange2,
    ExpectImmOrAddress3,
    ExpectJumpOperand3,
    ExpectCloseOrComma3,
    ExpectCloseOrComma2,
    ExpectAbsolute3,
    ExpectBitNumber2,
    ExpectStoreOperand3,
    ExpectIndex3,
    ExpectAddress3,
    ExpectZeroPage2,
    ExtraText,
    BadOperand,
    OutOfRange,
    Count  // the number of descriptors, which the table in error_tables.cpp must have
};

// Filler bytes (-1: discard the statement's bytes), error number, expectation text.
struct ErrorDescriptor {
    int16_t filler;
    uint16_t number;
    std::string_view expectation;  // empty: none
};

const ErrorDescriptor& DescriptorOf(Descriptor d);

}  // namespace tvx
