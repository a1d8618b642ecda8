// Copying module byte runs: extracted module files and the new library.
#pragma once

#include <string_view>

#include "librarian/context.h"

namespace tvr {

// Writes the first module of this name to a file of its own ("Extracting %s").
void ExtractNamedModule(Librarian& lib, std::string_view name);
// Writes every module of the list to a file of its own ("Extracting all modules").
void ExtractAllModules(Librarian& lib);

// Writes the list as the new library, synced to disk, and puts it in place,
// keeping the old library under the backup name.
void WriteLibrary(Librarian& lib);

// Closes the REL file held open for copying.
void CloseOpenInput(Librarian& lib);

}  // namespace tvr
