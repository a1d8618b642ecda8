// The option letters as one table, and the option stream of the command line.
#include "asm/options.h"

#include <cctype>
#include <optional>

namespace tvx {
namespace {

using O = OptionSwitches;

constexpr OptionRow kOptions[] = {
    {'e', &O::error_file, &O::error_name, ".err"},
    {'h', &O::hex, &O::hex_name, ".hex", &O::hex_given},
    {'p', &O::listing_file, &O::listing_name, ".prn"},
    {'r', &O::rel, &O::object_name, ".rel", &O::rel_given},
    {'s', &O::symbol, &O::symbol_name, ".sym", &O::symbol_given},
    {'x', &O::xref, &O::xref_name, ".xrf"},
    {'c', &O::console_listing, nullptr, {}},
    {'l', &O::printer_listing, nullptr, {}},
    {'w', &O::warnings, nullptr, {}},
    {'q', &O::quiet, nullptr, {}},
    {'d', &O::make_rule, &O::dependency_name, ".d"},
    {'b', &O::image, &O::image_name, ".bin"},
};

// The letter of -i folder, which has a folder instead of a switch and may repeat.
constexpr char kIncludeFolder = 'i';
// The letter of -m name, which has a CPU profile's name instead of a switch.
constexpr char kCpuProfile = 'm';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Adds a folder of -i, its double quotes dropped as in every name of the kit.
void AddIncludeFolder(std::string_view word, OptionSwitches& options) {
    std::string folder;
    for (char c : word)
        if (c != '"') folder.push_back(c);
    if (!folder.empty()) options.include_folders.push_back(std::move(folder));
}

// The profile of -m; false for a name the kit does not know (a usage error).
bool SetProfile(std::string_view name, OptionSwitches& options) {
    std::optional<cpu::Profile> profile = cpu::ParseProfile(name);
    if (!profile) return false;
    options.profile = *profile;
    return true;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

const OptionRow* FindOption(char letter) {
    for (const OptionRow& row : kOptions)
        if (row.letter == letter) return &row;
    return nullptr;
}

void DeriveFileNames(std::string_view first_argument, std::string_view source_name, OptionSwitches& options) {
    for (const OptionRow& row : kOptions)
        if (row.file_name) options.*row.file_name = BuildFileName(first_argument, row.extension, true, source_name);
    options.derived_error_name = options.error_name;
}

// A word that does not start with "-" (unless it names the file of a pending
// file option) or an unknown letter is a usage error. "n" turns the next letter off.
bool ParseOptions(std::string_view text, OptionSwitches& options, std::string_view source_name) {
    size_t i = 0;
    const OptionRow* pending = nullptr;  // file option waiting for its name in the next word
    bool folder_pending = false;         // -i waiting for its folder in the next word
    bool profile_pending = false;        // -m waiting for its name in the next word
    while (true) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) break;
        size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        std::string_view word = text.substr(i, end - i);
        i = end;

        if (profile_pending) {
            if (!SetProfile(word, options)) return false;
            profile_pending = false;
            continue;
        }
        if (folder_pending) {
            if (word[0] == '-') return false;
            AddIncludeFolder(word, options);
            folder_pending = false;
            continue;
        }
        if (pending && word[0] != '-') {
            options.*pending->file_name = BuildFileName(word, pending->extension, false, source_name);
            pending = nullptr;
            continue;
        }
        pending = nullptr;
        if (word[0] != '-') return false;

        bool off = false;
        for (size_t k = 0; k < word.size(); ++k) {
            char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[k])));
            if (letter == '-') continue;
            if (letter == 'n') {
                off = !off;
                continue;
            }
            if (letter == kIncludeFolder) {
                if (off) return false;  // -ni has no meaning
                if (k + 1 < word.size()) {
                    AddIncludeFolder(word.substr(k + 1), options);
                } else {
                    folder_pending = true;
                }
                break;
            }
            if (letter == kCpuProfile) {
                if (off) return false;  // -nm has no meaning
                if (k + 1 < word.size()) {
                    if (!SetProfile(word.substr(k + 1), options)) return false;
                } else {
                    profile_pending = true;
                }
                break;
            }
            const OptionRow* row = FindOption(letter);
            if (!row) return false;
            options.*row->on = !off;
            off = false;
            if (row->given) options.*row->given = true;
            if (!(options.*row->on) || !row->file_name) continue;
            if (k + 1 < word.size()) {  // the rest of the word is the file name
                options.*row->file_name = BuildFileName(word.substr(k + 1), row->extension, false, source_name);
                break;
            }
            pending = row;
        }
    }
    return !folder_pending && !profile_pending;  // -i needs its folder, -m its name
}

OutputPlan PlanOutputs(const OptionSwitches& options, bool absolute) {
    OutputPlan plan{.rel = options.rel, .xref = options.xref, .hex = options.hex, .image = options.image,
                    .symbol = options.symbol, .make_rule = options.make_rule};
    if (absolute) return plan;
    if (!options.hex_given) plan.hex = false;
    if (!options.rel_given) plan.rel = true;
    if (!options.symbol_given) plan.symbol = false;
    return plan;
}

}  // namespace tvx
