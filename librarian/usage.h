// The banner and the usage text of TVR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"

namespace tvr {

struct Librarian;

// Prints the two banner lines on the standard output.
void PrintBanner(host::Console& console);
// Prints the usage text on the standard error.
void PrintUsage(host::Console& console);
// The text of --help: the command line and one line per command.
std::string_view HelpText();
// Whether the command line (after the library name) holds the switch -q.
bool QuietRequested(const std::vector<std::string>& args);
// Prints a progress line ("Reading", "Constructing", "Extracting") unless -q is on.
void Progress(Librarian& lib, std::string_view text);
// Pushes standard output out; error 3 when any of it could not be written
// (a full disk, a closed pipe), so that a lost listing is never a success.
void CheckConsoleWritten(Librarian& lib);

}  // namespace tvr
