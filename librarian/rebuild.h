// Copying module byte runs: extracted module files and the new library.
#pragma once

#include <string_view>

#include "librarian/context.h"

namespace tvr {

// Writes the first module of this name to a file of its own ("Extracting %s").
void ExtractNamedModule(Librarian& lib, std::string_view name);
// Writes every module of the list to a file of its own ("Extracting all modules").
void ExtractAllModules(Librarian& lib);

// Writes the list as the new library into the temporary file, synced to
// disk, and renames it over the library, the old one kept under the backup name.
void WriteLibrary(Librarian& lib);

}  // namespace tvr
