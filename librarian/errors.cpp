#include "librarian/errors.h"

#include <string>

#include "host/fatal.h"
#include "librarian/usage.h"

namespace tvr {
namespace {

struct ErrorMessage {
    unsigned number;
    const char* text;  // "%s" or "%c" stands for the argument
};

// The numbered messages of the librarian.
constexpr ErrorMessage kErrorMessages[] = {
    {1, "** Out of Memory **\a"},
    {2, "Cannot open:  %s"},
    {3, "Close error on:  %s"},
    {4, "Cannot rename:  %s"},
    {5, "%s is not a proper .REL file"},
    {6, "Module \"%s\" is not in the library"},
    {7, "Unknown switch:  '%c'"},
    {8, "No switch preceding \"%s\""},
    {9, "Module name \"%s\" is not a safe file name"},
};

constexpr const char* kConfused = "TVR is confused";
constexpr int kFailureStatus = 255;

// The message of an error number with its argument filled in.
std::string MessageFor(unsigned number, std::string_view arg) {
    for (const ErrorMessage& m : kErrorMessages) {
        if (m.number != number) continue;
        std::string text = m.text;
        size_t at = text.find('%');
        if (at != std::string::npos) text.replace(at, 2, arg);
        return text;
    }
    return kConfused;
}

}  // namespace

// Reports a fatal error and unwinds the run.
void ReportError(Librarian& lib, LibrarianError error, std::string_view arg) {
    unsigned number = static_cast<unsigned>(error);
    lib.console.Flush();
    lib.console.Err("\nError " + std::to_string(number) + " -- " + MessageFor(number, arg) + "\n");
    if (error == LibrarianError::UnknownSwitch) PrintUsage(lib.console);
    throw host::FatalExit(kFailureStatus);
}

// Counts an allocation the design names against the budget.
void charge(Librarian& lib, uint64_t n) {
    if (!lib.budget.Take(n)) ReportError(lib, LibrarianError::OutOfMemory);
}

// Returns a freed allocation to the budget.
void refund(Librarian& lib, uint64_t n) { lib.budget.Give(n); }

}  // namespace tvr
