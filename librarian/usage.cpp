/*
 * Holds the fixed texts of the command line tool and the small functions that send text to its
 * console. Banner and progress lines go to standard output and the usage lines to standard error,
 * while the help text is only returned for the caller to print. The quiet switch is looked for in
 * the raw arguments, apart from the run's own quiet flag, which progress lines obey.
 */
#include "librarian/usage.h"

#include <cctype>

#include "librarian/context.h"
#include "librarian/errors.h"

namespace tvr {
namespace {

constexpr const char* kBannerLines[] = {
    "\nTalvane Library Manager\n",
    "Relocatable object module librarian for PC-DOS v2.0 (TVR v1.11L)\n",
};

// These lines and HelpText describe the commands separately, so a changed command has to be edited
// in both.
constexpr const char* kUsageLines[] = {
    "\nUsage:\tTVR [d:]filename[.ext] <option>\n\n",
    "  options:\n",
    "\t  -a <[d:]filename[.ext]>\n",
    "\t  -d <modulename>\n",
    "\t  -e <modulename>\n",
    "\t  -e *\n",
    "\t  -i modulename <[d:]filename[.ext]>\n",
    "\t  -r modulename <[d:]filename[.ext]>\n",
    "\t  -m\n\n",
    "\t  -f [d:]filename[.ext]\n\n",
    "\t  [] = optional\t\t<> = one or more occurrances of\n",
};

// The name error 3 gives standard output.
constexpr std::string_view kStandardOutput = "standard output";

}  // namespace

// Writes the banner lines to standard output.
void PrintBanner(host::Console& console) {
    for (const char* line : kBannerLines) console.Out(line);
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view HelpText() {
    return "Usage:\ttvr [d:]library[.ext] command...\n"
           "\ttvr --help | --version\n"
           "\n"
           "Keeps a library of REL modules (default .rel). The commands run from left to\n"
           "right; when the module list changed, the library is written again, the old\n"
           "one kept as library.bak. A command letter may be in either case and be\n"
           "followed directly by the first name. File names get .rel when they have none.\n"
           "\n"
           "  -a file...          add the modules of each file at the end\n"
           "  -d module...        delete modules\n"
           "  -e module...        extract modules to module.rel\n"
           "  -e *                extract every module\n"
           "  -i module file...   insert the files' modules before a module\n"
           "  -r module [file...] replace a module by the files' modules\n"
           "  -m                  list the modules\n"
           "  -q                  quiet: no banner and no progress lines\n"
           "  -f file             read more commands from a command file (.tvr)\n"
           "  --help              this text (as the only argument)\n"
           "  --version           the version (as the only argument)\n"
           "\n"
           "Exit status: 0 on success, 255 after any error.\n";
}

// The switch -q anywhere on the command line: a word that starts with "-q" (a
// word that starts with "-" is always a switch). In a command file it counts
// from where it stands.
bool QuietRequested(const std::vector<std::string>& args) {
    // Starts at 1 because the first argument is the library name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Writing the bound as k + 1 keeps an empty argument from wrapping size_t below zero.
        for (size_t k = 0; k + 1 < arg.size(); ++k) {
            // One quoted argument can hold several words: "-m -q" matches at k = 3, after the
            // space, while "a-q" does not match.
            bool word_start = k == 0 || std::isspace(static_cast<unsigned char>(arg[k - 1]));
            if (word_start && arg[k] == '-' && (arg[k + 1] == 'q' || arg[k + 1] == 'Q')) return true;
        }
    }
    return false;
}

// ListModules writes to the console directly, so -q does not silence a listing.
void Progress(Librarian& lib, std::string_view text) {
    if (!lib.quiet) lib.console.Out(text);
}

void CheckConsoleWritten(Librarian& lib) {
    if (!lib.console.Flush()) ReportError(lib, LibrarianError::CloseError, kStandardOutput);
}

// Writes the usage lines to standard error.
void PrintUsage(host::Console& console) {
    // Pushes out buffered standard output first, so that earlier text comes before the usage lines
    // when both streams share a screen.
    console.Flush();
    for (const char* line : kUsageLines) console.Err(line);
}

}  // namespace tvr
