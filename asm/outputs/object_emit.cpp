// Object code emission: the statement's code bytes and, in the second pass,
// the REL module's items and the cross-reference uses of externals.
#include "asm/context.h"

namespace tvx {

// Appends a byte to the statement's code bytes.
void Assembler::AppendCode(uint8_t b) { engine_.code.push_back(b); }

// The statement's bytes are kept until its end: a directive that places many
// (.INCBIN, .ALIGN with a fill) charges the most a statement has held.
void Assembler::ReserveCode(size_t more) {
    uint64_t need = engine_.code.size() + uint64_t{more};
    if (need <= code_charged_) return;
    ChargeHeap(need - code_charged_, true);
    code_charged_ = need;
    engine_.code.reserve(need);
}

// Writes a SetLocationCounter item for the current location counter and segment.
void Assembler::EmitLocationCounter() { rel_.SetLocation(*location_); }

// One byte of object code with its relocation.
void Assembler::EmitByte(uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol)
        RecordXref(symbol, static_cast<uint32_t>(static_cast<uint32_t>(location_->value) + engine_.code.size()), location_->flags, false);
    AppendCode(static_cast<uint8_t>((flags & SymHigh) ? value >> 8 : value & 0xFF));
    if (pass_two_ && rel_.IsOpen()) rel_.Byte(value, flags, symbol, *location_);
}

// One 16-bit word of object code, low byte first, with its relocation or
// its link in an external chain.
void Assembler::EmitWord(uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol)
        RecordXref(symbol, static_cast<uint32_t>(static_cast<uint32_t>(location_->value) + engine_.code.size()), location_->flags, false);
    AppendCode(static_cast<uint8_t>((flags & SymHigh) ? value >> 8 : value & 0xFF));
    AppendCode(static_cast<uint8_t>((flags & (SymHigh | SymLow)) ? 0 : value >> 8));
    if (pass_two_ && rel_.IsOpen())
        rel_.Word(value, flags, symbol, *location_, static_cast<uint32_t>(static_cast<uint32_t>(location_->value) + engine_.code.size() - 2));
}

// Records a use or the definition of a symbol in the cross-reference file.
void Assembler::RecordXref(SymbolRecord* symbol, uint32_t address, uint16_t segment_flags, bool definition) {
    xref_.Record(symbol, location_, address, segment_flags, definition);
}

}  // namespace tvx
