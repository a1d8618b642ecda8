// Object code emission: the statement's code bytes and, in the second pass,
// the REL module's items and the cross-reference uses of externals.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tvx {

struct Assembler;
struct SymbolRecord;

// One byte of object code with its relocation.
void EmitByte(Assembler& run, uint16_t value, uint16_t flags, SymbolRecord* symbol);
// One 16-bit word of object code, low byte first, with its relocation or its link in an external chain.
void EmitWord(Assembler& run, uint16_t value, uint16_t flags, SymbolRecord* symbol);
// A SetLocationCounter item for the current location counter and segment.
void EmitLocationCounter(Assembler& run);
// The location moved without an item of its own (to ASEG): the REL module's next item writes it first.
void NoteLocationMoved(Assembler& run);
// Before the location moves over a gap: a location the REL module has not
// written yet is written now (second pass).
void EmitLocationIfUnwritten(Assembler& run);
// The statement's code bytes go to the HEX records and the image (second pass).
void CollectCode(Assembler& run);
// Charges the statement's code bytes to the budget when they may grow past what was charged.
void ReserveCode(Assembler& run, size_t more);
// Records a use or the definition of a symbol in the cross-reference file.
void RecordXref(Assembler& run, SymbolRecord* symbol, uint32_t address, uint16_t segment_flags, bool definition);

}  // namespace tvx
