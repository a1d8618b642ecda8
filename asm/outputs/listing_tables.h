// The tables at the end of the listing: the macro names and the symbols,
// sorted by name, in three columns.
#pragma once

#include "asm/symbols/symbol_table.h"

namespace tvx {

class Listing;

// The macro table on a new page, then the symbol table: after the macros
// under its caption, or on a new page of its own when there are none. The
// symbol table's extracted list is left sorted by name.
void ListTables(Listing& listing, SymbolTable& symbols, SymbolRecord& location);

struct Assembler;

// The error count line, the tables while the listing is on, then the last
// page is filled and the listing's outputs are closed.
void FinishListing(Assembler& a);

// Charges, once per run, the list of symbols taken out for the tables and the
// symbol file, and the buffer of its stable sort: a pointer each per record.
void ChargeSymbolList(Assembler& a);

}  // namespace tvx
