// The records the symbol table gets: the reserved records before the first
// line, and each new name, charged against the heap budget.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/symbols/symbol_table.h"

namespace tvx {

struct Assembler;

// Puts every reserved record, "$" and the NumberToken in place before the first line.
void CreateReservedRecords(Assembler& run);
// Creates an undefined user symbol, or yields "$" while nothing is assembled.
SymbolRecord* CreateSymbol(Assembler& run, std::string_view text);
// Makes a record in the table, charged at what it takes.
SymbolRecord* NewSymbolRecord(Assembler& run, std::string_view name, ReservedId id, uint32_t value, uint16_t flags);

}  // namespace tvx
