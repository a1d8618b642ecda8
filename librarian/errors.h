// The librarian's one error routine and its numbered messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "librarian/context.h"

namespace tvr {

enum class LibrarianError : unsigned {
    OutOfMemory = 1,
    CannotOpen = 2,
    CloseError = 3,
    CannotRename = 4,
    NotProperRel = 5,
    ModuleNotInLibrary = 6,
    UnknownSwitch = 7,
    NoSwitch = 8,
    UnsafeModuleName = 9,
    LibraryMissing = 10,
    LibraryInUse = 11,
};

// Prints "\nError n -- " and the message with `arg` in its place, then ends
// the run with status 255 (error 7 prints the usage text as well).
[[noreturn]] void ReportError(Librarian& lib, LibrarianError error, std::string_view arg = {});

}  // namespace tvr
