/*
 * Turns the command line into the options of the context. ParseOptions goes through the words
 * once, finds each option in a table and sets its field; the checks on combinations wait until all
 * words are read, because the order is free. The first error ends the parse: UsageError reports
 * it, sets the status and returns false, which the callers pass straight up. File names are stored
 * as typed, and RelFileName is a separate step.
 */
#include "tvdump/options.h"

#include <string_view>

#include "tvdump/usage.h"

namespace tvdump {
namespace {

// One row of the option table: the word, and what it sets.
enum class OptionKind : uint8_t { Items, Hex, Summary, Json, Labels, Constants, Help, Version };

struct OptionRow {
    std::string_view word;
    OptionKind kind;
};

// A new row needs a case in the switch of ParseOptions as well.
constexpr OptionRow kOptions[] = {
    {"--items", OptionKind::Items},     {"--hex", OptionKind::Hex},
    {"--summary", OptionKind::Summary}, {"--json", OptionKind::Json},
    {"--labels", OptionKind::Labels},   {"--constants", OptionKind::Constants},
    {"--help", OptionKind::Help},
    {"--version", OptionKind::Version},
};

struct FormatRow {
    std::string_view word;
    LabelFormat format;
};

// The words are also listed in the error text of ParseOptions, which must change with this table.
constexpr FormatRow kLabelFormats[] = {
    {"vice", LabelFormat::Vice},
    {"plain", LabelFormat::Plain},
    {"sym", LabelFormat::Sym},
};

// Reports a usage error and points at --help.
bool UsageError(Context& ctx, const std::string& text) {
    ctx.Message(text);
    ctx.Err(kTryHelp);
    ctx.status = kStatusUsage;
    return false;
}

// Sets the mode, refusing a second, different one.
bool SetMode(Context& ctx, Mode mode, bool& mode_given, std::string_view word) {
    // Repeating the same mode is accepted, so a second --labels may still change the format.
    if (mode_given && ctx.options.mode != mode)
        return UsageError(ctx, std::string(word) + " cannot be combined with the option before it");
    ctx.options.mode = mode;
    mode_given = true;
    return true;
}

}  // namespace

// Adds ".rel" when the text after the last '/' or '\' has no '.'.
std::string RelFileName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    size_t last = slash == std::string::npos ? 0 : slash + 1;
    // The search starts after the last separator, so the dot in "lib.d/prog" does not count and
    // the result is "lib.d/prog.rel". A name that ends in a separator has no file part and stays
    // as it is, as does an empty one.
    if (name.find('.', last) != std::string::npos || last == name.size()) return name;
    return name + ".rel";
}

// Long options in any order; every other word is a file; "--" ends the options.
bool ParseOptions(Context& ctx, const std::vector<std::string>& args) {
    Options& o = ctx.options;
    bool mode_given = false;
    bool files_only = false;
    for (const std::string& arg : args) {
        // A lone "-" and an empty word count as files; "-x" is looked up as an option and refused.
        if (files_only || arg.size() < 2 || arg[0] != '-') {
            o.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            files_only = true;
            continue;
        }
        std::string_view word = arg;
        std::string_view value;
        bool has_value = false;
        // Splits at the first '=': "--labels=sym" gives the word "--labels" and the value "sym".
        // Both are views into arg.
        if (size_t eq = word.find('='); eq != std::string_view::npos) {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
            has_value = true;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kOptions)
            if (r.word == word) row = &r;
        if (!row) return UsageError(ctx, "unknown option " + arg);
        if (has_value && row->kind != OptionKind::Labels)
            return UsageError(ctx, std::string(word) + " takes no value");
        switch (row->kind) {
        case OptionKind::Items:
            if (!SetMode(ctx, Mode::Items, mode_given, word)) return false;
            break;
        case OptionKind::Hex:
            o.hex = true;
            break;
        case OptionKind::Summary:
            if (!SetMode(ctx, Mode::Summary, mode_given, word)) return false;
            break;
        case OptionKind::Json:
            o.json = true;
            break;
        case OptionKind::Labels: {
            if (!SetMode(ctx, Mode::Labels, mode_given, word)) return false;
            // Without a value the label format keeps what it had.
            if (!has_value) break;
            const FormatRow* format = nullptr;
            for (const FormatRow& f : kLabelFormats)
                if (f.word == value) format = &f;
            if (!format) return UsageError(ctx, "unknown label format " + std::string(value) +
                                                    " (vice, plain or sym)");
            o.label_format = format->format;
            break;
        }
        case OptionKind::Constants:
            o.constants = true;
            break;
        case OptionKind::Help:
            o.help = true;
            break;
        case OptionKind::Version:
            o.version = true;
            break;
        }
    }
    // Returns before the checks below, so --help needs no input file. A bad option anywhere before
    // "--" has already failed the parse.
    if (o.help || o.version) return true;
    // --hex shows the bytes of the items, so alone it means --items --hex.
    if (o.hex && !mode_given) o.mode = Mode::Items;
    // Must follow the line that makes --hex alone mean Items; what is left to refuse is --hex with
    // another mode given.
    if (o.hex && o.mode != Mode::Items) return UsageError(ctx, "--hex goes with --items only");
    if (o.json && o.mode == Mode::Labels) return UsageError(ctx, "--json does not go with --labels");
    if (o.constants && o.mode != Mode::Labels) return UsageError(ctx, "--constants goes with --labels only");
    if (o.files.empty()) return UsageError(ctx, "no input files");
    return true;
}

}  // namespace tvdump
