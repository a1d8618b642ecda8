// The command line of TVX6502: the option switches, the table of option letters
// and the file names built from the source name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/opcode_table.h"

namespace tvx {

// Every option after the command line has been read. The option table sets
// it once; from then on the run reads it as const.
struct OptionSwitches {
    bool error_file = false;       // -e: error lines to the error file instead of the console
    bool hex = true;               // -h: the Intel HEX file
    bool listing_file = false;     // -p: the listing file
    bool rel = false;              // -r: the REL object module
    bool symbol = true;            // -s: the symbol file
    bool xref = false;             // -x: the cross-reference file
    bool console_listing = false;  // -c: the listing on the console
    bool printer_listing = false;  // -l: the listing on the printer PRN
    bool warnings = true;          // -w: warnings and progress messages
    bool quiet = false;            // -q: no banner, no progress lines; error lines on standard error
    bool make_rule = false;        // -d: a make rule of the run's outputs and the files it read
    bool image = false;            // -b: a binary (or PRG) image of the HEX file's bytes
    cpu::Profile profile = cpu::kDefaultProfile;  // -m: the CPU whose opcodes the program may use
    std::string error_name, hex_name, symbol_name, listing_name, object_name, xref_name, dependency_name, image_name;
    // The error file's name as the run derives it from the source's: a file of
    // that name left by an earlier run is removed by a run without errors.
    std::string derived_error_name;
    // The folders of -i, in order: where an INCLUDE name is looked up after the
    // working folder and the folder of the including file.
    std::vector<std::string> include_folders;
    // Whether the command line named h, r or s: a relocatable program changes only
    // the defaults of those it did not name.
    bool hex_given = false, rel_given = false, symbol_given = false;
};

// One option letter. An option that names a file has the member of the name and
// its default extension; `given` (when there is one) records that the letter was used.
// A new option is a new row here and, when it needs one, a member above.
struct OptionRow {
    char letter;                               // lower case; the command line takes either case
    bool OptionSwitches::*on;                  // the switch
    std::string OptionSwitches::*file_name;    // null: the option names no file
    std::string_view extension;                // the file's default extension
    bool OptionSwitches::*given = nullptr;
};

// Every option letter, in the order of the usage text.
std::span<const OptionRow> OptionTable();

// The row of an option letter (lower case), or null.
const OptionRow* FindOption(char letter);

// Reads the option words (all arguments after the source name, joined with
// blanks); false on a usage error.
bool ParseOptions(std::string_view text, OptionSwitches& options, std::string_view source_name);

// Gives every file option the name derived from the first argument with the option's extension.
void DeriveFileNames(std::string_view first_argument, std::string_view source_name, OptionSwitches& options);

// The files a run writes after its second pass, planned between the passes
// (the listing and the error file follow the options themselves).
struct OutputPlan {
    bool rel = false, xref = false, hex = false, image = false, symbol = false, make_rule = false;
};

// The options' outputs; a relocatable program writes a REL module and no HEX
// or symbol file, for each of the three the command line left to the default.
OutputPlan PlanOutputs(const OptionSwitches& options, bool absolute);

// Builds a kit file name: quotes dropped, devices kept, a bare drive filled
// from the source name, the default extension added (or forced when derived).
std::string BuildFileName(std::string_view name, std::string_view default_ext, bool derived,
                          std::string_view source_name);

// The text of --help: the command line and one line per option (help_text.cpp).
std::string_view HelpText();

// The module name derived from a source file name.
std::string ModuleNameOf(std::string_view source_name);

}  // namespace tvx
