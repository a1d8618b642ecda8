// The HEX, symbol and cross-reference files. These are the hooks that the
// statement end, the emitter and the driver call; they write nothing yet.
#include "asm/assembler.h"

namespace tvx {

// Collects the statement's code bytes into HEX records (statement end, second pass).
void Assembler::CollectHexBytes() {}

// Writes the pending HEX records and the end record.
void Assembler::FinishHex() {}

// Writes the symbol file.
void Assembler::WriteSymbolFile() {}

// Opens the cross-reference file and writes its header.
void Assembler::OpenXref() {}

// Records a use or the definition of a symbol.
void Assembler::RecordXref(SymbolRecord*, uint32_t, uint16_t, bool) {}

// Closes the cross-reference file.
void Assembler::CloseXref() {}

}  // namespace tvx
