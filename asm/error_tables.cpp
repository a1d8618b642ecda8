/*
 * Holds the assembler's message texts and syntax-error descriptors as compile-time tables and
 * hands out their texts and rows. Errors and warnings have separate tables looked up by number, so
 * one number can stand in both: 4 is extraneous text as an error and a repeated macro definition
 * as a warning. Descriptors are indexed directly by their enum value, and each record names an
 * error number and adds its own expectation text and filler count. ReportDescriptorError in
 * errors.cpp takes that record, reports the error and then emits or discards bytes. The order of
 * the tables is checked while compiling.
 */
#include "asm/error_tables.h"

#include <iterator>

#include "host/messages.h"

namespace tvx {
namespace {

// Where a message's argument goes: into the text's place, after the text as
// " - argument", or after a text whose place takes the limit of errors.
constexpr auto kInText = host::ArgumentPlace::InText;
constexpr auto kAfter = host::ArgumentPlace::After;
constexpr auto kFixed = host::ArgumentPlace::Fixed;

// Every numbered message; numbers 0, 19 and 23 have no text.
constexpr host::NumberedMessage<ErrorNumber> kErrorMessages[] = {
    {kErrOutOfMemory, "** Out of Memory **\a", kAfter},
    {kErrControlChar, "Control character in file", kAfter},
    {kErrIllegalDigit, "Illegal digit in integer constant", kAfter},
    {kErrExtraneous, "Extraneous characters on line", kAfter},
    {kErrInvalidOperator, "Invalid operator", kAfter},
    {kErrBadOperand, "Invalid or missing operand", kAfter},
    {kErrMissingInserted, "Missing \"%s\" - Inserted", kInText},
    {kErrOutOfRange, "Operand out of range", kAfter},
    {kErrIllegalOperandValue, "Illegal operand value", kAfter},
    {kErrRelocatable, "Illegal relocatable or external argument", kAfter},
    {kErrMissingLabelDollar, "Missing label - \"$\" assumed", kAfter},
    {kErrUndefinedLabel, "Undefined label", kAfter},
    {kErrRedefined, "Attempt to redefine label", kAfter},
    {kErrPhase, "Label value differs on Pass 2", kAfter},
    {kErrMissingLabel, "Missing label", kAfter},
    {kErrEmptyString, "Empty string", kAfter},
    {kErrDivideByZero, "Attempted division by zero - ignored", kAfter},
    {kErrElseEndif, "ELSE/ENDIF without preceding IF", kAfter},
    {kErrMissingParameter, "Missing parameter", kAfter},
    {kErrMacroOperator, "Illegal placement of macro operator", kAfter},
    {kErrOutsideMacro, "\"%s\" used outside of macro call", kInText},
    {kErrTooManyOnLine, "More than %u errors on this line", kFixed},
    {kErrExternalStart, "Illegal use of external argument", kAfter},
    {kErrNoLocals, "No local labels defined", kAfter},
    {kErrOneLocal, "Only one LOCAL is allowed per macro", kAfter},
    {kErrModuleNameClash, "Name is the same as \"%s\" in its first 6 characters", kInText},
    {kErrIncludeLoop, "File included within itself - INCLUDE ignored", kAfter},
    {kErrNotOnThisCpu, "\"%s\" is not an instruction of the %s", kInText},
    {kErrAlignRelocatable, ".ALIGN needs an absolute segment (ASEG)", kAfter},
    {kErrAssertFailed, "Assertion failed", kAfter},
    {kErrAssertLinkTime, ".ASSERT needs a value known when assembling, not one the linker works out", kAfter},
    {kErrIncbinOpen, "Cannot read the .INCBIN file", kAfter},
};

// Rows stand by rising number, with gaps allowed (18 is followed by 20). A text with %s goes with
// kInText, the one with %u with kFixed, and a text without a place with kAfter. A new row must
// keep both patterns or the build stops.
static_assert(host::NumbersRise(kErrorMessages) && host::PlacesAgree(kErrorMessages));

// Every warning message.
constexpr host::NumberedMessage<WarningNumber> kWarningMessages[] = {
    {kWarnNameAlone, "\"%s\" alone is taken as a label", kInText},
    {kWarnLineCut, "Line longer than 130 characters - the rest is ignored", kAfter},
    {kWarnModuleNameCut, "\"%s\" is cut to 6 characters in the REL module", kInText},
    {kWarnMacroDefinedAgain, "Macro \"%s\" defined again - its first definition is kept", kInText},
};

static_assert(host::NumbersRise(kWarningMessages) && host::PlacesAgree(kWarningMessages));

// The descriptors in the order of their names, each row under its name.
struct DescriptorRow {
    // Read only by the compile-time check; DescriptorOf finds a row by its position and returns
    // just the record.
    Descriptor name;
    ErrorDescriptor record;
};

using D = Descriptor;
// The digit ending a name is its filler count, so BranchRange1 and BranchRange2 share error and
// text but emit one and two filler bytes. ExpectByte2 reports error 6 with "Expecting 8-bit
// integer" and then emits two. The -1 of BadMnemonic clears the code gathered for the statement,
// while 0, as in ExtraText, leaves that code as it is and adds nothing.
constexpr DescriptorRow kDescriptors[] = {
    {D::BadMnemonic, {-1, kErrInvalidOperator, ""}},
    {D::ExpectAnyOperand3, {3, kErrBadOperand, "Expecting '#', '<', '>', '(', or address"}},
    {D::ExpectByte2, {2, kErrBadOperand, "Expecting 8-bit integer"}},
    {D::ExpectShiftOperand3, {3, kErrBadOperand, "Expecting 'A', '<', '>', or address"}},
    {D::ExpectBitNumber3, {3, kErrOutOfRange, "Expecting <0,7>"}},
    {D::ExpectZeroPage3, {3, kErrOutOfRange, "Expecting zero page address"}},
    {D::BranchRange1, {1, kErrOutOfRange, "(Must be within <-128,+127> bytes)"}},
    {D::BranchRange2, {2, kErrOutOfRange, "(Must be within <-128,+127> bytes)"}},
    {D::ExpectImmOrAddress3, {3, kErrBadOperand, "Expecting '#', '<', '>', or address"}},
    {D::ExpectJumpOperand3, {3, kErrBadOperand, "Expecting '(' or 16-bit address"}},
    {D::ExpectCloseOrComma3, {3, kErrBadOperand, "Expecting ')' or ','"}},
    {D::ExpectCloseOrComma2, {2, kErrBadOperand, "Expecting ')' or ','"}},
    {D::ExpectAbsolute3, {3, kErrBadOperand, "Expecting 16-bit address"}},
    {D::ExpectBitNumber2, {2, kErrOutOfRange, "Expecting <0,7>"}},
    {D::ExpectStoreOperand3, {3, kErrBadOperand, "Expecting '<', '>', '(', or address"}},
    {D::ExpectIndex3, {3, kErrBadOperand, "Expecting 'X' or 'Y'"}},
    {D::ExpectAddress3, {3, kErrBadOperand, "Expecting '<', '>', or address"}},
    {D::ExpectZeroPage2, {2, kErrOutOfRange, "Expecting zero page address"}},
    {D::ExtraText, {0, kErrExtraneous, ""}},
    {D::BadOperand, {0, kErrBadOperand, ""}},
    {D::OutOfRange, {0, kErrOutOfRange, ""}},
};

// Whether every descriptor has its row, in the order of the names.
constexpr bool RowsFollowTheNames() {
    // Count closes the enum, so its value is the number of names. The loop below sees only rows
    // that exist and would pass a table whose last row is missing, hence this test of the size.
    if (std::size(kDescriptors) != static_cast<size_t>(Descriptor::Count)) return false;
    for (size_t i = 0; i < std::size(kDescriptors); ++i)
        if (kDescriptors[i].name != static_cast<Descriptor>(i)) return false;
    return true;
}

// DescriptorOf indexes the table without a range check and relies on this order: a swapped pair of
// rows would report the wrong error and filler count. Count has no row and must not be passed to
// it.
static_assert(RowsFollowTheNames());

}  // namespace

// The table text of an error number, or empty.
std::string_view ErrorMessage(unsigned number) {
    return host::MessageText(kErrorMessages, number);
}

// The row of an error number, or null.
const host::NumberedMessage<ErrorNumber>* ErrorRow(unsigned number) { return host::MessageRow(kErrorMessages, number); }

// The row of a warning number, or null.
const host::NumberedMessage<WarningNumber>* WarningRow(unsigned number) {
    return host::MessageRow(kWarningMessages, number);
}

// The table text of a warning number, or empty.
std::string_view WarningMessage(unsigned number) {
    // Both kinds of number arrive as plain unsigned, so the compiler does not notice an error
    // number passed here: 1 is the label warning in this table but out of memory in the other.
    return host::MessageText(kWarningMessages, number);
}

// The descriptor record of a descriptor name.
const ErrorDescriptor& DescriptorOf(Descriptor d) { return kDescriptors[static_cast<size_t>(d)].record; }

}  // namespace tvx
