// Where the library's files lie: the library's name, the file it leads to
// through its symbolic links, and the temporary and backup names beside it.
#pragma once

#include <string>

#include "librarian/context.h"

namespace tvr {

// Builds the names from the library argument. The temporary and backup names
// lie beside the file the library's links lead to, so that a linked library
// is updated where it lies. Where another library in that folder has the same
// stem, and so the same ".$$$" and ".bak" names, they take the library's whole
// name in front of their extension instead, and a line says so.
void BuildLibraryNames(Librarian& lib, const std::string& argument);

}  // namespace tvr
