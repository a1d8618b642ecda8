// The module list: loading REL files into it, finding, deleting and listing modules.
#pragma once

#include <string>
#include <string_view>

#include "librarian/context.h"

namespace tvr {

// Remembers a file the run reads, so that no output replaces it.
void RecordInput(Librarian& lib, const host::FileIdentity& identity);
// Whether a file is one the run reads.
bool IsInput(const Librarian& lib, const host::FileIdentity& identity);

// Reads a REL file's module boundaries and inserts its modules at the
// insertion point. A library that cannot be opened is a new library; any other
// file that cannot be opened is error 2.
void LoadRelFile(Librarian& lib, const std::string& name, bool is_library);

// Sets the insertion point just before the first module of this name; error 6
// when there is none. Returns that module.
EntryRef FindModule(Librarian& lib, std::string_view name);
// Sets the insertion point to the last module (none for an empty list).
void MoveInsertionPointToEnd(Librarian& lib);
// Removes the first module of this name; the insertion point takes its place.
void DeleteModule(Librarian& lib, std::string_view name);

// Prints the module names, nine to a line.
void ListModules(Librarian& lib);

}  // namespace tvr
