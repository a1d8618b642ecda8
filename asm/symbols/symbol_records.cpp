// The records the symbol table gets: the reserved records before the first
// line, and each new name, charged against the heap budget.
#include "asm/context.h"

namespace tvx {

// Puts every reserved record, "$" and the NumberToken in place before the first line.
void Assembler::CreateReservedRecords() {
    SymbolRecord& number = lexer_.NumberToken();
    number.flags = SymFixed;
    number.id = ReservedId::NumberToken;
    symbols_.SetReserved(ReservedId::NumberToken, &number);
    auto add = [&](std::string_view name, ReservedId id, uint32_t value, uint16_t flags) {
        SymbolRecord* r = NewSymbolRecord(name, id, value, flags);
        if (!symbols_.Reserved(id)) symbols_.SetReserved(id, r);
        return r;
    };
    location_ = add("$", ReservedId::LocationCounter, 0, SymFixed);
    lexer_.SetLocation(location_);
    for (const ReservedWord& w : ReservedWords()) add(w.name, w.id, w.value, SymReserved | SymFixed)->precedence = w.precedence;
    for (const Mnemonic& m : Mnemonics())
        add(m.name, m.name == "STA" ? ReservedId::STA : ReservedId::Mnemonic, m.word, SymReserved | SymFixed);
    engine_.stack.reserve(2 * kTokenStackSize);
    engine_.code.reserve(2 * kCodeBufferSize);
}

// Creates an undefined user symbol, or yields "$" while nothing is assembled.
SymbolRecord* Assembler::CreateSymbol(std::string_view text) {
    if (!conditions_.Assembling()) return location_;
    return NewSymbolRecord(text, ReservedId::None, 0, SymUndefined);
}

// Makes a record in the table, charged at what it takes: the record in its
// block of records, its name's text when that does not fit in the record, and
// the name index's larger table when this insertion makes one (the old table
// is given back once it is gone).
SymbolRecord* Assembler::NewSymbolRecord(std::string_view name, ReservedId id, uint32_t value, uint16_t flags) {
    constexpr uint64_t kRecordCost = sizeof(SymbolRecord) + sizeof(SymbolRecord) / 8;  // with the block's slack
    uint64_t index_before = symbols_.IndexBytes(), index_growth = symbols_.IndexGrowthBytes();
    ChargeHeap(kRecordCost + host::StringHeapCost(name.size()) + index_growth, true);
    SymbolRecord* r = symbols_.InsertRecord(name, id, value, flags, true);
    if (index_growth != 0) GiveBack(index_before);
    return r;
}

}  // namespace tvx
