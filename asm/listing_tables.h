// The tables at the end of the listing: the macro names and the symbols,
// sorted by name, in three columns.
#pragma once

#include "asm/listing.h"
#include "asm/symbol_table.h"

namespace tvx {

// The macro table on a new page, then the symbol table: after the macros
// under its caption, or on a new page of its own when there are none. The
// symbol table's extracted list is left sorted by name.
void ListTables(Listing& listing, SymbolTable& symbols, SymbolRecord& location);

}  // namespace tvx
