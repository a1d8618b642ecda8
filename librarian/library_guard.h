// Holding the library for one run: its temporary file, created at start, is
// the mark of a run at work on it; a new library an earlier run left there is reported.
#pragma once

#include "librarian/context.h"

namespace tvr {

// Creates the temporary file and holds it until the run ends (error 11 while
// another run holds it). One that no run holds is removed first, unless the
// library is missing and it holds a complete library: that is error 10.
void HoldLibrary(Librarian& lib);

// Removes the temporary file unless it was put in place or holds a new
// library that could not be, and gives up the hold.
void ReleaseLibrary(Librarian& lib);

}  // namespace tvr
