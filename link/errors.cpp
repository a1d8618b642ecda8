// The linker's one error routine, its message table, the usage text and the banner.
#include <string>

#include "host/fatal.h"
#include "host/messages.h"
#include "link/context.h"

namespace tvk {
namespace {

// Every numbered message of the linker; its arguments fill the "%s" in order.
constexpr host::NumberedMessage<LinkerError> kMessages[] = {
    {kOutOfMemory, "** Out of Memory **\a"},
    {kCannotOpen, "Cannot open:  %s"},
    {kCloseError, "Close error on:  %s"},
    {kNoFiles, "No file(s) to link"},
    {kNotProperRel, "%s is not a proper .REL file"},
    {kUnimplementedItem, "Unimplemented link item in %s"},
    {kMultipleStart, "Multiple start addresses"},
    {kAreasOverlap, "%s areas overlap"},
    {kUndefinedLabels, "Undefined or Multi-defined labels"},
    {kNothingLinked, "Nothing linked"},
    {kInvalidRpn, "Invalid link item (RPN)%s"},
    {kUnwritableSegment, "Unwritable segment (%s) accessed in File:  %s"},
    {kBrokenChain, "Broken chain in File:  %s"},
    {kDifferentOnPass2, "File:  %s different on pass 2"},
    {kSpaceOverflow, "%s space overflow"},
    {kBeyondMemory, "%s does not fit below 0x10000"},
    {kImageOverlap, "%s bytes overlap at 0x%s in the image"},
    {kOutsideImage, "%s byte at 0x%s is outside the image range"},
};

static_assert(host::NumbersRise(kMessages) && host::PlacesAgree(kMessages));

constexpr const char* kConfused = "TVK is confused";

// The usage text, one string after the other.
constexpr const char* kUsage[] = {
    "\nUsage:\tTVK [option(s)]\n",
    "\n  options:\t\t\t\tdefault:\n",
    "\t\t[d:]filename[.ext]\n",
    "\t  -l\t[d:]filename[.ext]\n",
    "\t  -i\t[d:]filename[.ext]\n\n",
    "\t  -[n]h\t[d:][filename][.ext]\t\t-h <userfile>.hex\n",
    "\t  -[n]m\t[d:][filename][.ext]\t\t-nm\n",
    "\t  -[n]s\t[d:][filename][.ext]\t\t-s <userfile>.sym\n",
    "\t  -[n]x\t[d:][filename][.ext]\t\t-nx\n\n",
    "\t  -[n]a\t\t\t\t\t-a\n",
    "\t  -[n]c\t[hex address]\t\t\t-c\n",
    "\t  -[n]d\t[hex address]\t\t\t-d\n",
    "\t  -[n]o\t[hex address]\t\t\t-o\n\n",
    "\t  -[n]v\t[hex address][:hex address]\t-nv\n",
    "\t  -[n]y\t\t\t\t\t-y\n",
    "\t  -[n]u\t\t\t\t\t-nu\n",
    "\t  -f\t[d:]filename[.ext]\n",
};

}  // namespace

// Writes "Error n -- " or "Warning n -- " and the message; a fatal error ends the run.
void ReportLinkerError(Context& ctx, unsigned number, bool fatal,
                       std::initializer_list<std::string_view> args) {
    if (!ctx.options.quiet) PrintBanner(ctx);  // an error while the command line is read
    std::string line = "\n";
    line += fatal ? "Error" : "Warning";
    line += ' ';
    line += std::to_string(number);
    line += " -- ";
    std::string_view text = host::MessageText(kMessages, number);
    line += text.empty() ? kConfused : host::FillMessage(text, args);
    line += '\n';
    ctx.console.Err(line);
    if (fatal) throw host::FatalExit(1);
}

// Reports a fatal error; never returns.
void FatalError(Context& ctx, unsigned number, std::initializer_list<std::string_view> args) {
    ReportLinkerError(ctx, number, true, args);
    throw host::FatalExit(1);
}

// Reports a warning; the run goes on.
void ReportWarning(Context& ctx, unsigned number, std::initializer_list<std::string_view> args) {
    ReportLinkerError(ctx, number, false, args);
}

// Prints the usage text on standard error and ends the run with status 1.
void PrintUsageAndExit(Context& ctx) {
    PrintBanner(ctx);  // the banner always stands before the usage text
    for (const char* line : kUsage) ctx.console.Err(line);
    throw host::FatalExit(1);
}

// Prints a progress line ("Reading", "Scanning", "Writing") unless -q is on.
void Progress(Context& ctx, std::string_view text) {
    if (!ctx.options.quiet) ctx.console.Out(text);
}

// Prints the banner on standard output, once.
void PrintBanner(Context& ctx) {
    if (ctx.banner_shown) return;
    ctx.banner_shown = true;
    ctx.console.Out("\nTalvane Linker\n");
    ctx.console.Out(
        host::FillMessage("Universal %s for %s (TVK %s)\n", {"cross linker", "PC-DOS v2.0", "v2.02L"}));
}

}  // namespace tvk
