// The line reader: the next line of the source comes from the innermost macro
// expansion, else from the current file or the store; the expansions' start
// and end; the end of a file.
#include "asm/input/line_reader.h"

#include "asm/context.h"
#include "asm/symbols/symbol_records.h"
#include "asm/outputs/listing.h"

namespace tvx {
namespace {

// Writes the next line of the innermost expansion into the line buffer,
// after ending every expansion whose body is used up; false when none is left.
bool NextExpansionLine(Assembler& run) {
    while (run.expansions_.Active() && run.expansions_.BodyUsedUp()) EndExpansion(run, false);
    if (!run.expansions_.Active()) return false;
    run.expansions_.BuildLine(run.symbols_, run.lexer_.Radix(), run.source_.LineToFill());
    return true;
}

}  // namespace

int ReadLine(Assembler& run) {
    if (run.lines_left_-- == 0) run.report_.Fatal(kErrOutOfMemory);
    run.source_.KeepLine();
    if (NextExpansionLine(run)) {
        run.source_.StartExpansionLine();
        return 0;
    }
    if (run.source_.ReadFileLine() < 0) return -1;
    if (run.source_.line_cut) run.report_.Warning(kWarnLineCut);
    return 0;
}

bool EndOfFile(Assembler& run) {
    Conditions& conditions = run.conditions_;
    conditions.SetAssembling(true);
    conditions.SetAssemblingNext(true);
    conditions.Clear();
    CloseOpenDefinition(run);
    return !run.source_.PopInclude(conditions.Levels());
}

// Sets DefinitionDepth; while it is not 0 the lexer reads whole words.
void SetDefinitionDepth(Assembler& run, uint16_t depth) {
    run.definition_depth_ = depth;
    run.lexer_.SetCollectingMacro(depth != 0);
}

// Closes a definition still open at the end of a source file, silently. At
// the end of the main file the next pass numbers its local labels from 0 again.
void CloseOpenDefinition(Assembler& run) {
    if (run.definition_depth_ != 0) {
        run.macro_store_.StoreByte(0);
        SetDefinitionDepth(run, 0);
    }
    run.macro_store_.StopStoring();
    if (!run.source_.IncludeOpen()) run.expansions_.RestartLocalNumbers();
}

// Starts an expansion of a macro, its lines listed when the caller's are and
// LMAC is in force.
void PushExpansion(Assembler& run, const SymbolRecord* macro) {
    Listing& listing = *run.listing_;
    run.expansions_.Push(run.macro_store_.DefinitionStart(static_cast<uint32_t>(macro->value)),
                         run.conditions_.Levels(), listing.On());
    listing.SetNextOn(listing.On() && listing.ListsMacros());
}

// Ends the innermost expansion. A normal end (its body is used up) repeats
// the body while the repeat count lasts; a forced end (EXITM, a count of 0
// or less, an empty body) ends it with every repetition left.
void EndExpansion(Assembler& run, bool forced) {
    Expansions& expansions = run.expansions_;
    Conditions& conditions = run.conditions_;
    Listing& listing = *run.listing_;
    if (!expansions.Active()) return;
    if (run.definition_depth_ == 0) {  // a definition begun inside the body keeps its lines unassembled
        conditions.SetAssemblingNext(true);
        if (!forced) conditions.SetAssembling(true);  // the caller's next line is assembled, whatever the body left open
    }
    conditions.Clear();
    expansions.DropLocals();
    if (!forced && expansions.Repeat()) {
        listing.SetOn(expansions.Innermost().saved_listing_on && listing.ListsMacros());
        listing.SetNextOn(listing.On());
        return;
    }
    bool saved_listing_on = expansions.Pop(conditions.Levels());
    listing.SetNextOn(saved_listing_on);
    if (!forced) listing.SetOn(saved_listing_on);
}

int RunLexerHost::ReadLine() { return tvx::ReadLine(run_); }
SymbolRecord* RunLexerHost::CreateSymbol(std::string_view text) { return tvx::CreateSymbol(run_, text); }
void RunLexerHost::ReportError(unsigned number, std::string_view argument) { run_.report_.Error(number, argument); }
bool RunLexerHost::SecondPass() const { return run_.pass_two_; }

}  // namespace tvx
