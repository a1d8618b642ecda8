// Object code emission: the statement's code bytes and, in the second pass,
// the REL module's items and the cross-reference uses of externals.
#include "asm/outputs/object_emit.h"

#include <span>

#include "asm/context.h"
#include "asm/outputs/hex_writer.h"
#include "asm/outputs/image_writer.h"
#include "asm/outputs/rel_writer.h"
#include "asm/outputs/xref_writer.h"

namespace tvx {
namespace {

// Appends a byte to the statement's code bytes.
void AppendCode(Assembler& run, uint8_t b) { run.engine_.code.push_back(b); }

}  // namespace

// The statement's bytes are kept until its end: a directive that places many
// (.INCBIN, .ALIGN with a fill) charges the most a statement has held.
void ReserveCode(Assembler& run, size_t more) {
    uint64_t need = run.engine_.code.size() + uint64_t{more};
    if (need <= run.code_charged_) return;
    run.budget_.ChargeHeap(need - run.code_charged_, true);
    run.code_charged_ = need;
    run.engine_.code.reserve(static_cast<size_t>(need));
}

// Writes a SetLocationCounter item for the current location counter and segment.
void EmitLocationCounter(Assembler& run) { run.rel_->SetLocation(*run.location_); }

// One byte of object code with its relocation.
void EmitByte(Assembler& run, uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    if ((flags & SymExternal) && symbol)
        RecordXref(run, symbol, static_cast<uint32_t>(static_cast<uint32_t>(run.location_->value) + run.engine_.code.size()),
                   run.location_->flags, false);
    AppendCode(run, static_cast<uint8_t>((flags & SymHigh) ? value >> 8 : value & 0xFF));
    if (!run.pass_two_) return;
    RelWriter& rel = *run.rel_;
    if (rel.IsOpen()) rel.Byte(value, flags, symbol, *run.location_);
}

// One 16-bit word of object code, low byte first, with its relocation or
// its link in an external chain.
void EmitWord(Assembler& run, uint16_t value, uint16_t flags, SymbolRecord* symbol) {
    const SymbolRecord& location = *run.location_;
    if ((flags & SymExternal) && symbol)
        RecordXref(run, symbol, static_cast<uint32_t>(static_cast<uint32_t>(location.value) + run.engine_.code.size()), location.flags, false);
    AppendCode(run, static_cast<uint8_t>((flags & SymHigh) ? value >> 8 : value & 0xFF));
    AppendCode(run, static_cast<uint8_t>((flags & (SymHigh | SymLow)) ? 0 : value >> 8));
    if (run.pass_two_ && run.rel_->IsOpen())
        run.rel_->Word(value, flags, symbol, location, static_cast<uint32_t>(static_cast<uint32_t>(location.value) + run.engine_.code.size() - 2));
}

void NoteLocationMoved(Assembler& run) { run.rel_->LocationMoved(); }

void EmitLocationIfUnwritten(Assembler& run) {
    if (run.pass_two_ && !run.rel_->LocationWritten()) EmitLocationCounter(run);
}

void CollectCode(Assembler& run) {
    const uint16_t address = static_cast<uint16_t>(run.location_->value);
    const std::span<const uint8_t> code = run.engine_.code;
    run.hex_->Collect(address, code);
    run.image_->Collect(address, code);
}

// Records a use or the definition of a symbol in the cross-reference file.
// Most runs write none: the test comes first, before the record's writing is set up.
void RecordXref(Assembler& run, SymbolRecord* symbol, uint32_t address, uint16_t segment_flags, bool definition) {
    XrefWriter& xref = *run.xref_;
    if (!xref.IsOpen()) return;
    xref.Record(symbol, run.location_, address, segment_flags, definition);
}

}  // namespace tvx
