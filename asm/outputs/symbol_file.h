// The symbol file: the module name, then the absolute symbols by value.
#pragma once

namespace tvx {

struct Assembler;

// Writes the symbol file; it reuses the list the listing extracted and
// sorted by name, so symbols of equal value stay in name order.
void WriteSymbolFile(Assembler& a);

}  // namespace tvx
