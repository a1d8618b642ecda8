// The simulator's one message table and the routine that reports from it.
#include "tvsim/errors.h"

#include "host/fatal.h"
#include "host/messages.h"
#include "tvsim/context.h"

namespace tvsim {
namespace {

// Keeps the wording and the exit status of a message side by side, so that MessageLine and
// MessageStatus draw on the same row.
struct MessageRow {
    Message number;
    int status;
    std::string_view text;
};

// Every message of tvsim; "%s" are filled in order.
constexpr MessageRow kMessages[] = {
    {kUnknownOption, kStatusUsage, "unknown option %s"},
    {kMissingValue, kStatusUsage, "%s needs a value"},
    {kTakesNoValue, kStatusUsage, "%s takes no value"},
    {kNotAnAddress, kStatusUsage, "%s: not an address (write $1234, 0x1234, 1234h or a label, with +offset if need be)"},
    {kNotANumber, kStatusUsage, "%s: not a number"},
    {kUnknownCpu, kStatusUsage, "unknown CPU %s (6502, 65C02, R65C02 or W65C02S)"},
    {kUnknownFormat, kStatusUsage, "unknown image format %s (hex, sim65, prg or bin)"},
    {kNotAnAssertion, kStatusUsage,
     "%s: not an assertion (A=$42, C=1, $0200=$12, RESULT=$1234, cycles<=1000)"},
    {kNoImage, kStatusUsage, "no image to run"},
    {kUnknownLabel, kStatusUsage, "%s: no such label%s"},
    {kAmbiguousLabel, kStatusUsage, "%s: the label names several addresses:%s"},
    {kAddressTooBig, kStatusUsage, "%s: beyond $FFFF"},
    {kNeedsLoad, kStatusUsage, "%s: a binary image needs --load ADDR"},
    {kCannotOpen, kStatusUsage, "cannot open %s"},
    {kBadImage, kStatusUsage, "%s: %s"},
    {kUnknownImageFormat, kStatusUsage,
     "%s: not Intel HEX, a sim65 program or a PRG (.prg); a binary needs --load ADDR"},
    {kBadLabelLine, kStatusUsage, "%s: line %s: not a label line (al C:0222 .LOOP, LOOP = $0222 or 0222 LOOP)"},
    {kCannotCreate, kStatusUsage, "cannot create %s%s"},
    {kCannotWrite, kStatusFailed, "cannot write %s%s"},
    {kOutOfMemory, kStatusFailed, "out of memory"},
    {kTrap, kStatusFailed, "stopped at %s: %s jumps to itself"},
    {kStp, kStatusFailed, "stopped at %s: STP"},
    {kBrk, kStatusFailed, "stopped at %s: BRK"},
    {kUnknownOpcode, kStatusFailed, "stopped at %s: opcode $%s is not a %s instruction"},
    {kWai, kStatusFailed, "stopped at %s: WAI, and no interrupt will come"},
    {kCycleLimit, kStatusFailed, "stopped at %s: the cycle limit of %s cycles is reached"},
    {kExpectFailed, kStatusFailed, "expected %s, found %s"},
    {kHookFailed, kStatusFailed, "stopped at %s: %s"},
    {kCounts, kStatusOk, "%s cycles, %s instructions"},
};

// Demands strictly rising numbers, which rules out duplicates as well as rows out of order.
constexpr bool RowsRise() {
    for (size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].number >= kMessages[i].number) return false;
    return true;
}
// Evaluated at compile time: a row put in the wrong place stops the build. It does not check that
// each enumerator has a row.
static_assert(RowsRise());

// Searches by number because the numbers have gaps and cannot serve as indexes. A number without a
// row falls back to the first one, kUnknownOption, with its text and status 2.
const MessageRow& Row(Message number) {
    for (const MessageRow& row : kMessages)
        if (row.number == number) return row;
    return kMessages[0];
}

}  // namespace

// Some texts have a "%s" with no blank before it, as in kUnknownLabel and kAmbiguousLabel; there
// the caller's argument brings its own leading space or is empty.
std::string MessageLine(Message number, std::initializer_list<std::string_view> args) {
    return host::FillMessage(Row(number).text, args);
}

// Lets a caller get the status without throwing, as Run does after running out of memory.
int MessageStatus(Message number) { return Row(number).status; }

void Report(Context& ctx, Message number, std::initializer_list<std::string_view> args) {
    std::string line = "tvsim: " + MessageLine(number, args) + "\n";
    // The number alone decides: those below 20 are command-line messages. A new one of that kind
    // must therefore be numbered below kCannotOpen to get the hint; kCannotOpen itself has status
    // 2 too, but no hint.
    if (number < kCannotOpen) line += "Try 'tvsim --help' for more information.\n";
    ctx.console.Err(line);
}

// Reports first, then throws, so the message is out before the stack unwinds. Run catches the
// exception and returns its status, skipping all later steps. Callers rely on no return: the
// switch in the driver's Address has no break after these calls.
void Fatal(Context& ctx, Message number, std::initializer_list<std::string_view> args) {
    Report(ctx, number, args);
    throw host::FatalExit(MessageStatus(number));
}

}  // namespace tvsim
