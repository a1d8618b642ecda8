#include "librarian/errors.h"

#include <string>

#include "host/fatal.h"
#include "host/messages.h"
#include "librarian/usage.h"

namespace tvr {
namespace {

// The numbered messages of the librarian; "%s" or "%c" stands for the argument.
constexpr host::NumberedMessage<LibrarianError> kErrorMessages[] = {
    {LibrarianError::OutOfMemory, "** Out of Memory **\a"},
    {LibrarianError::CannotOpen, "Cannot open:  %s"},
    {LibrarianError::CloseError, "Close error on:  %s"},
    {LibrarianError::CannotRename, "Cannot rename:  %s"},
    {LibrarianError::NotProperRel, "%s is not a proper .REL file"},
    {LibrarianError::ModuleNotInLibrary, "Module \"%s\" is not in the library"},
    {LibrarianError::UnknownSwitch, "Unknown switch:  '%c'"},
    {LibrarianError::NoSwitch, "No switch preceding \"%s\""},
    {LibrarianError::UnsafeModuleName, "Module name \"%s\" is not a safe file name"},
    {LibrarianError::LibraryMissing, "Library not found; recover it from:  %s"},
    {LibrarianError::LibraryInUse, "Library in use by another run:  %s"},
};

static_assert(host::NumbersRise(kErrorMessages) && host::PlacesAgree(kErrorMessages));

constexpr const char* kConfused = "TVR is confused";
constexpr int kFailureStatus = 255;

// The message of an error number with its argument filled in.
std::string MessageFor(unsigned number, std::string_view arg) {
    std::string_view text = host::MessageText(kErrorMessages, number);
    return text.empty() ? std::string(kConfused) : host::FillMessage(text, {arg});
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

}  // namespace tvr
