/*
 * Turns the command line into the Options of a Context and builds the --help and --version texts.
 * Parsing and help share one table, kOptions: ReadCommandLine splits an argument into word and
 * value, finds its row by name and checks the value against the row, then SetOption stores it by
 * the row's id. Addresses, labels and tests are stored as text, while the format and the cycle
 * limit are parsed at once. Errors go to Fatal, and the code after those calls relies on it not
 * returning.
 */
#include "tvsim/options.h"

#include "host/version.h"
#include "tvsim/addresses.h"
#include "tvsim/errors.h"

namespace tvsim {
namespace {

// Ties a table row to its case in SetOption. Nothing indexes by these values, so their order is
// free; a new option needs an id, a row and a case.
enum class OptionId : uint8_t {
    Cpu, Format, Load, Sim65, Labels, Start, Until, MaxCycles, Putc, Getc, Expect, Trace, TraceFrom,
    Cycles, Json, Memory, RunBrk, Help, Version,
};

// Whether an option takes a value: never, always (--name value or --name=value),
// or only as --name=value.
enum class Value : uint8_t { None, Required, Optional };

struct OptionRow {
    // Compared whole with the typed word, dashes included, so a shortened name is unknown.
    std::string_view name;
    Value value;
    OptionId id;
    // Empty for an option without a value. A leading '[' makes HelpText join it to the name:
    // --sim65[=ZP], but --cpu NAME.
    std::string_view placeholder;
    // A '\n' starts a continuation line, which HelpText indents; the last line has no '\n' of its
    // own.
    std::string_view help;
};

// Every option of tvsim, in the order --help shows them.
constexpr OptionRow kOptions[] = {
    {"--cpu", Value::Required, OptionId::Cpu, "NAME",
     "the CPU: 6502, 65C02, R65C02 or W65C02S\n"
     "(default: the sim65 file's, else W65C02S)"},
    {"--format", Value::Required, OptionId::Format, "FMT",
     "the image's format: hex, sim65, prg or bin\n"
     "(default: what the file holds; .prg names a PRG)"},
    {"--load", Value::Required, OptionId::Load, "ADDR", "load a binary image at ADDR"},
    {"--sim65", Value::Optional, OptionId::Sim65, "[=ZP]",
     "sim65's hooks at $FFF4-$FFF9 (open, close, read,\n"
     "write, args, exit), the parameter stack pointer\n"
     "at ZP (default: the sim65 file's, else $00);\n"
     "always on for sim65 files"},
    {"--labels", Value::Required, OptionId::Labels, "FILE",
     "labels from a file of tvdump --labels (repeatable)"},
    {"--start", Value::Required, OptionId::Start, "ADDR",
     "start here (default: the image's start address,\n"
     "else the reset vector)"},
    {"--until", Value::Required, OptionId::Until, "ADDR",
     "the run succeeds when the PC reaches ADDR\n"
     "(repeatable)"},
    {"--max-cycles", Value::Required, OptionId::MaxCycles, "N",
     "stop after N cycles (default 10000000000; 0: none)"},
    {"--putc", Value::Required, OptionId::Putc, "ADDR", "a byte written to ADDR goes to standard output"},
    {"--getc", Value::Required, OptionId::Getc, "ADDR",
     "a read of ADDR takes a byte of standard input\n"
     "($00 at its end)"},
    {"--expect", Value::Required, OptionId::Expect, "TEST",
     "check at the end: A=$42, C=1, $0200=$12,\n"
     "RESULT=$1234 (a word), cycles<=1000; also != <\n"
     "> >= (repeatable)"},
    {"--trace", Value::Optional, OptionId::Trace, "[=FILE]",
     "one line per instruction on standard error or\n"
     "in FILE"},
    {"--trace-from", Value::Required, OptionId::TraceFrom, "ADDR",
     "trace from the time the PC reaches ADDR"},
    {"--cycles", Value::None, OptionId::Cycles, "", "print the cycle and instruction counts at the end"},
    {"--json", Value::None, OptionId::Json, "", "print the final state as JSON on standard output"},
    {"--memory", Value::Required, OptionId::Memory, "FILE", "write the 64 KiB of memory at the end of the run to FILE"},
    {"--run-brk", Value::None, OptionId::RunBrk, "", "BRK takes its vector instead of stopping the run"},
    {"--help", Value::None, OptionId::Help, "", "this text"},
    {"--version", Value::None, OptionId::Version, "", "the version"},
};

constexpr std::string_view kHelpHead =
    "Usage: tvsim [options] image [program arguments]\n"
    "\n"
    "Runs a 65C02 program: Intel HEX (the start address from the end record),\n"
    "a sim65 program file, a PRG file, or a binary with --load. Addresses are\n"
    "$1234, 0x1234, 1234h, or a label with --labels, each with +offset if need be.\n"
    "\n";

constexpr std::string_view kHelpTail =
    "\n"
    "The run stops at --until, at sim65's exit hook, at a jump or branch to\n"
    "itself, at STP, WAI, BRK, an opcode the CPU lacks, or the cycle limit.\n"
    "Exit status: 0 at --until, the program's status through the exit hook,\n"
    "1 for every other stop or a failed --expect, 2 for a wrong command line\n"
    "or an image that cannot be read.\n";

// Stores one option whose presence of a value is already checked; word serves only the error
// messages. A repeated option overwrites the earlier value (--start $200 --start $300 leaves
// $300), except that --labels, --until and --expect collect theirs in order.
void SetOption(Context& ctx, const OptionRow& row, std::string_view word, std::string_view value, bool has_value) {
    Options& o = ctx.options;
    const std::string v(value);
    switch (row.id) {
    case OptionId::Cpu: o.cpu = v; break;
    case OptionId::Format: {
        std::optional<ImageFormat> f = ParseImageFormat(value);
        if (!f) Fatal(ctx, kUnknownFormat, {value});
        o.format = *f;
        break;
    }
    case OptionId::Load: o.load = v; break;
    case OptionId::Sim65:
        o.sim65 = true;
        if (has_value) o.sim65_stack = v;
        break;
    case OptionId::Labels: o.label_files.push_back(v); break;
    case OptionId::Start: o.start = v; break;
    case OptionId::Until: o.until.push_back(v); break;
    case OptionId::MaxCycles: {
        std::optional<uint64_t> n = ParseNumber(value);
        if (!n) Fatal(ctx, kNotANumber, {value});
        o.max_cycles = *n;
        break;
    }
    case OptionId::Putc: o.putc = v; break;
    case OptionId::Getc: o.getc = v; break;
    case OptionId::Expect: o.expects.push_back(v); break;
    case OptionId::Trace:
        o.trace = true;
        o.trace_file = v;
        // A plain --trace leaves trace_file empty, so --trace= with nothing after it must be
        // refused, or the two would look the same.
        if (has_value && value.empty()) Fatal(ctx, kMissingValue, {word});
        break;
    case OptionId::TraceFrom:
        // Turns tracing on by itself but leaves trace_file alone, so it combines with --trace=FILE
        // in either order.
        o.trace = true;
        o.trace_from = v;
        break;
    case OptionId::Cycles: o.cycles = true; break;
    case OptionId::Json: o.json = true; break;
    case OptionId::Memory:
        if (value.empty()) Fatal(ctx, kMissingValue, {word});
        o.memory_file = v;
        break;
    case OptionId::RunBrk: o.run_brk = true; break;
    case OptionId::Help: o.help = true; break;
    case OptionId::Version: o.version = true; break;
    }
}

}  // namespace

// Options may stand before or after the image, up to a "--".
void ReadCommandLine(Context& ctx, const std::vector<std::string>& args) {
    Options& o = ctx.options;
    bool words_only = false;
    bool have_image = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as words, not options. After "--" so does
        // everything, a second "--" included: prog.hex -- --cpu passes --cpu to the program.
        if (words_only || arg.size() < 2 || arg[0] != '-') {
            // The flag, not an empty o.image, tells whether the image was given, so an empty first
            // word still takes that place.
            if (!have_image) o.image = arg;
            else o.program_args.push_back(arg);
            have_image = true;
            continue;
        }
        if (arg == "--") {
            words_only = true;
            continue;
        }
        std::string_view word = arg, value;
        bool has_value = false;
        // Splits at the first '=' only: --expect=A=$42 gives the word --expect and the value
        // A=$42.
        if (size_t eq = word.find('='); eq != std::string_view::npos && word.substr(0, 2) == "--") {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
            has_value = true;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kOptions)
            if (r.name == word) row = &r;
        if (!row) Fatal(ctx, kUnknownOption, {arg});
        if (has_value && row->value == Value::None) Fatal(ctx, kTakesNoValue, {word});
        // An Optional option without '=' passes by here and takes nothing from the next argument:
        // in --trace prog.hex, prog.hex stays the image.
        if (!has_value && row->value == Value::Required) {
            if (i + 1 >= args.size()) Fatal(ctx, kMissingValue, {word});
            // Taken as it is, even with a leading '-'; the increment keeps the loop from reading
            // it again as an option or word.
            value = args[++i];
            has_value = true;
        }
        SetOption(ctx, *row, word, value, has_value);
    }
    // Help and version need no image, but the whole line has been read by now, so an unknown
    // option beside --help is still an error.
    if (o.help || o.version) return;
    if (!have_image) Fatal(ctx, kNoImage, {});
}

std::string HelpText() {
    std::string text(kHelpHead);
    text += "Options:\n";
    for (const OptionRow& row : kOptions) {
        std::string head = "  " + std::string(row.name);
        if (!row.placeholder.empty()) {
            if (row.placeholder[0] != '[') head += ' ';
            head += row.placeholder;
        }
        // The help column starts at 24: "  --cpu NAME" has 12 characters and gets 12 blanks. A
        // head of 24 or more gets one blank instead, so that the texts never touch.
        if (head.size() < 24) head.append(24 - head.size(), ' ');
        else head += ' ';
        // Continuation lines of the help line up under its first.
        std::string_view help = row.help;
        // Each pass writes one line of help and cuts it off. The head holds the option's name for
        // the first line and 24 blanks after that; the rest without a '\n' is written below the
        // loop.
        for (size_t nl; (nl = help.find('\n')) != std::string_view::npos; help.remove_prefix(nl + 1)) {
            text += head;
            text += help.substr(0, nl);
            text += '\n';
            head.assign(24, ' ');
        }
        text += head;
        text += help;
        text += '\n';
    }
    text += kHelpTail;
    return text;
}

std::string VersionText() { return host::VersionLine("tvsim", "TVSIM 1.0"); }

}  // namespace tvsim
