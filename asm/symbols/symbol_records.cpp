// The records the symbol table gets: the reserved records before the first
// line, and each new name, charged against the heap budget.
#include "asm/symbols/symbol_records.h"

#include "asm/context.h"

namespace tvx {

void CreateReservedRecords(Assembler& run) {
    SymbolTable& symbols = run.symbols_;
    SymbolRecord& number = run.lexer_.NumberToken();
    number.flags = SymFixed;
    number.id = ReservedId::NumberToken;
    symbols.SetReserved(ReservedId::NumberToken, &number);
    auto add = [&](std::string_view name, ReservedId id, uint32_t value, uint16_t flags) {
        SymbolRecord* r = NewSymbolRecord(run, name, id, value, flags);
        if (!symbols.Reserved(id)) symbols.SetReserved(id, r);
        return r;
    };
    run.location_ = add("$", ReservedId::LocationCounter, 0, SymFixed);
    run.lexer_.SetLocation(run.location_);
    for (const ReservedWord& w : ReservedWords()) add(w.name, w.id, w.value, SymReserved | SymFixed)->precedence = w.precedence;
    for (const Mnemonic& m : Mnemonics())
        add(m.name, m.name == "STA" ? ReservedId::STA : ReservedId::Mnemonic, m.word, SymReserved | SymFixed);
    run.engine_.stack.reserve(2 * kTokenStackSize);
    run.engine_.code.reserve(2 * kCodeBufferSize);
}

SymbolRecord* CreateSymbol(Assembler& run, std::string_view text) {
    if (!run.conditions_.Assembling()) return run.location_;
    return NewSymbolRecord(run, text, ReservedId::None, 0, SymUndefined);
}

// The record is charged in its block of records, its name's text when that
// does not fit in the record, and the name index's larger table when this
// insertion makes one (the old table is given back once it is gone).
SymbolRecord* NewSymbolRecord(Assembler& run, std::string_view name, ReservedId id, uint32_t value, uint16_t flags) {
    constexpr uint64_t kRecordCost = sizeof(SymbolRecord) + sizeof(SymbolRecord) / 8;  // with the block's slack
    SymbolTable& symbols = run.symbols_;
    uint64_t index_before = symbols.IndexBytes(), index_growth = symbols.IndexGrowthBytes();
    run.budget_.ChargeHeap(kRecordCost + host::StringHeapCost(name.size()) + index_growth, true);
    SymbolRecord* r = symbols.InsertRecord(name, id, value, flags, true);
    if (index_growth != 0) run.budget_.GiveBack(index_before);
    return r;
}

}  // namespace tvx
