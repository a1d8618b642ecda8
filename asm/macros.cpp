// Macros: the statement routines of MACRO and REPT definitions, calls,
// LOCAL and EXITM. Definitions are stored as text (MacroStore) in the first
// pass; calls push expansion frames (Expansions) whose lines the line reader
// takes before the next line of a file.
#include "asm/assembler.h"

namespace tvx {
namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsNameChar(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '@' || c == '?' || c == '{' || c == '}' || c == '~';
}
char Upper(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

}  // namespace

// Sets DefinitionDepth; while it is not 0 the lexer reads whole words.
void Assembler::SetDefinitionDepth(uint16_t depth) {
    definition_depth_ = depth;
    lexer_.collecting_macro = depth != 0;
}

// The kind byte of a macro's definition: 'M', 'R', or 0 when it has none.
char Assembler::MacroKind(const SymbolRecord* macro) const {
    if (macro == &number_token_ || !(macro->flags & SymMacro)) return 0;
    int kind = macro_store_.Peek(macro_store_.DefinitionStart(static_cast<uint32_t>(macro->value)));
    return kind == 'M' || kind == 'R' ? static_cast<char>(kind) : 0;
}

// Whether the next word on the line, after blanks and an optional ":", is MACRO or REPT.
bool Assembler::MacroKeywordFollows() const {
    size_t at = 0;
    while (IsBlank(source_.PeekChar(at))) ++at;
    if (source_.PeekChar(at) == ':') ++at;
    while (IsBlank(source_.PeekChar(at))) ++at;
    std::string word;
    for (int c = source_.PeekChar(at); c >= 0 && word.size() < 6; c = source_.PeekChar(++at)) {
        bool part = lexer_.collecting_macro ? !IsBlank(c) && c != '\n' : IsNameChar(c);
        if (!part) break;
        word.push_back(Upper(c));
    }
    return word == "MACRO" || word == "REPT";
}

// Reads a list of names (formal parameters or LOCAL names) from the rest of
// the line into out, each name followed by a 0 byte and the list closed by a
// new-line; out never grows beyond limit bytes. Returns the number of names.
unsigned Assembler::ParseNameList(std::string& out, size_t limit) {
    unsigned count = 0;
    size_t entry = 0;  // characters of the current name
    auto put = [&](char c) {
        if (out.size() + 1 < limit) out.push_back(c);
    };
    for (int c = source_.PeekChar(); c >= 0 && c != '\n' && c != ';'; c = source_.PeekChar()) {
        ++source_.scan_pos;
        if (IsBlank(c)) continue;
        if (c == '#') {
            ReportErrorAtScan(kErrMacroOperator);
            continue;
        }
        if (c == ',') {
            if (entry == 0) ReportErrorAtScan(kErrMissingParameter);
            put('\0');
            ++count;
            entry = 0;
            continue;
        }
        put(static_cast<char>(c));
        ++entry;
    }
    if (entry > 0) {
        put('\0');
        ++count;
    } else if (count > 0) {
        ReportErrorAtScan(kErrMissingParameter);  // a trailing comma
    }
    out.push_back('\n');
    return count;
}

// Reads the arguments of a call from the rest of the line into its frame: ","
// ends an argument and a backslash takes the next character literally. An
// empty body ends the expansion at once.
void Assembler::ParseArguments(ExpansionFrame& frame) {
    if (expansions_.BodyEmpty()) {
        EndExpansion(true);
        source_.SkipLine();
        return;
    }
    std::string& args = frame.arguments;
    args.clear();
    auto put = [&](char c) {
        if (args.size() + 2 < kMacroListMax) args.push_back(c);
    };
    while (IsBlank(source_.PeekChar())) ++source_.scan_pos;
    for (int c = source_.PeekChar(); c >= 0 && c != '\n' && c != ';'; c = source_.PeekChar()) {
        ++source_.scan_pos;
        if (c == ',') {
            put('\0');
        } else if (c == '\\') {
            int next = source_.PeekChar();
            if (next >= 0 && next != '\n') {
                ++source_.scan_pos;
                put(static_cast<char>(next));
            }
        } else {
            put(static_cast<char>(c));
        }
    }
    args.push_back('\0');
    args.push_back('\n');
    source_.SkipLine();
}

// A macro name as the label of a MACRO or REPT line.
Outcome Assembler::MacroNameLabel(int32_t) {
    if (current_token_ == &number_token_ || !(current_token_->flags & SymMacro)) return Outcome::Decline;
    return MacroKeywordFollows() ? Outcome::Accept : Outcome::Decline;
}

// MACRO or REPT after a label: starts reading a definition, stored when the
// label is a new name, met again (and not stored) when it is a macro of the
// first pass.
Outcome Assembler::DefineMacro(int32_t) {
    bool rept = IsToken(current_token_, ReservedId::REPT);
    if (!rept && !IsToken(current_token_, ReservedId::MACRO)) return Outcome::Decline;
    if (definition_depth_ != 0) SetDefinitionDepth(static_cast<uint16_t>(definition_depth_ + 1));
    if (!conditions_.Assembling()) return Outcome::Decline;
    SetDefinitionDepth(1);
    conditions_.SetAssemblingNext(false);
    macro_definition_line_ = true;
    macro_store_.StopStoring();
    const StackEntry& first = Entry(0);
    SymbolRecord* label = first.token;
    if (pass_two_ && label && (first.flags & (SymMacro | SymUndefined))) NoteMacroDefinition(label);
    if (label && (first.flags & SymMacro) && !(first.flags & SymFixed)) {
        label->flags |= SymPass2 | SymFixed;
    } else if (label && (first.flags & SymUndefined)) {
        label->flags = SymReserved | SymMacro;
        label->value = static_cast<int32_t>(macro_store_.StartDefinition());
        macro_store_.StoreByte(rept ? 'R' : 'M');
        macro_store_.StoreByte(0);
    } else if (first.flags & SymReserved) {
        ReportError(kErrMissingLabel);
    }
    std::string formals;
    ParseNameList(formals, SIZE_MAX);
    macro_store_.StoreText(formals);
    source_.SkipLine();
    return Outcome::Accept;
}

// The second pass meets a definition line of a macro: every definition after
// its first is reported, since the first one stays the macro's text.
void Assembler::NoteMacroDefinition(const SymbolRecord* macro) {
    if (macros_met_.contains(macro)) {
        ReportWarning(kWarnMacroDefinedAgain, macro->name);
        return;
    }
    ChargeHeap(kSetEntryCost, true);
    macros_met_.insert(macro);
}

// ENDM: ends the definition being read (a nested ENDM is stored as a body
// line). A label in front of it is stored as the definition's last line.
Outcome Assembler::EndMacro(int32_t) {
    if (!IsToken(current_token_, ReservedId::ENDM)) return Outcome::Decline;
    if (definition_depth_ == 0) {
        if (!conditions_.Assembling()) return Outcome::Decline;
        ReportError(kErrOutsideMacro, "ENDM");
        return Outcome::Accept;
    }
    SetDefinitionDepth(static_cast<uint16_t>(definition_depth_ - 1));
    if (definition_depth_ != 0) return Outcome::Decline;
    conditions_.SetAssemblingNext(true);
    if (macro_store_.Storing()) {
        if (token_index_ > 0) {
            macro_store_.StoreText(std::string_view(source_.line.data(), lexer_.token_start));
            macro_store_.StoreByte('\n');
        }
        macro_store_.StoreByte(0);
    }
    macro_store_.StopStoring();
    return Outcome::Accept;
}

// Any line while a definition is being read: stored as read, new-line included.
Outcome Assembler::StoreBodyLine(int32_t) {
    if (definition_depth_ == 0) return Outcome::Decline;  // Recognize makes this test before calling: keep them alike
    if (macro_store_.Storing()) {
        for (size_t i = 0; i < kLineBufferSize && source_.line[i] && source_.line[i] != '\n'; ++i)
            macro_store_.StoreByte(static_cast<uint8_t>(source_.line[i]));
        macro_store_.StoreByte('\n');
    }
    if (!IsToken(current_token_, ReservedId::Newline)) source_.SkipLine();
    return Outcome::Accept;
}

// A statement that calls a macro: the expansion starts; a MACRO call reads
// its arguments, a REPT call goes on to its count.
Outcome Assembler::CallMacro(int32_t) {
    char kind = MacroKind(current_token_);
    if (kind == 0) return Outcome::Decline;
    PushExpansion(current_token_);
    if (kind != 'M') return Outcome::Decline;
    ParseArguments(expansions_.Innermost());
    return Outcome::Accept;
}

// A statement that calls a REPT block (its frame is already pushed).
Outcome Assembler::CallRepeat(int32_t) { return MacroKind(current_token_) == 'R' && ExpansionActive() ? Outcome::Accept : Outcome::Decline; }

// The repeat count of a REPT call and the arguments after it. A count of 0 or
// less ends the expansion at once; so do a reserved word (error 6) and a
// relocatable or external value (error 10).
Outcome Assembler::RepeatCount(int32_t) {
    if (!ExpansionActive()) return Outcome::Decline;
    const StackEntry& e = Entry(token_index_);
    bool bad = (e.flags & SymReserved) != 0;
    bool relocatable = !bad && (e.flags & SymRelocatable);
    if (bad) ReportError(kErrBadOperand);
    if (relocatable) ReportError(kErrRelocatable);
    if (bad || relocatable || e.value <= 0) {
        EndExpansion(true);
        source_.SkipLine();
        return Outcome::Accept;
    }
    ExpansionFrame& frame = expansions_.Innermost();
    frame.repeat_count = e.value;
    size_t ahead = 0;
    while (IsBlank(source_.PeekChar(ahead))) ++ahead;
    int c = source_.PeekChar(ahead);
    if (c < 0 || c == '\n' || c == ';') {  // the count alone: no arguments
        source_.SkipLine();
        return Outcome::Accept;
    }
    source_.scan_pos += ahead;
    if (c == ',') {
        ++source_.scan_pos;
    } else {
        lexer_.token_start = source_.scan_pos;
        ReportError(kErrMissingInserted, ",");
    }
    ParseArguments(frame);
    return Outcome::Accept;
}

// LOCAL: the names of this expansion's local labels, numbered from LocalLabelCounter.
Outcome Assembler::DeclareLocal(int32_t) {
    if (!IsToken(current_token_, ReservedId::LOCAL)) return Outcome::Decline;
    if (!ExpansionActive()) {
        ReportError(kErrOutsideMacro, "LOCAL");
    } else if (expansions_.Innermost().has_locals) {
        ReportError(kErrOneLocal);
    } else {
        unsigned count = ParseNameList(expansions_.OpenLocals(), kMacroListMax);
        expansions_.CountLocals(count);
        if (count == 0) ReportError(kErrNoLocals);
    }
    source_.SkipLine();
    return Outcome::Accept;
}

// EXITM: ends the innermost expansion at once, with every repetition left.
Outcome Assembler::ExitMacro(int32_t) {
    if (!IsToken(current_token_, ReservedId::EXITM)) return Outcome::Decline;
    if (ExpansionActive()) {
        EndExpansion(true);
    } else {
        ReportError(kErrOutsideMacro, "EXITM");
    }
    return Outcome::Accept;
}

// Closes a definition still open at the end of a source file, silently. At
// the end of the main file the next pass numbers its local labels from 0 again.
void Assembler::CloseOpenDefinition() {
    if (definition_depth_ != 0) {
        macro_store_.StoreByte(0);
        SetDefinitionDepth(0);
    }
    macro_store_.StopStoring();
    if (!source_.IncludeOpen()) expansions_.RestartLocalNumbers();
}

// Starts an expansion of a macro, its lines listed when the caller's are and
// LMAC is in force.
void Assembler::PushExpansion(const SymbolRecord* macro) {
    expansions_.Push(macro_store_.DefinitionStart(static_cast<uint32_t>(macro->value)), conditions_.Levels(), listing_.On());
    listing_.SetNextOn(listing_.On() && listing_.ListsMacros());
}

// Ends the innermost expansion. A normal end (its body is used up) repeats
// the body while the repeat count lasts; a forced end (EXITM, a count of 0
// or less, an empty body) ends it with every repetition left.
void Assembler::EndExpansion(bool forced) {
    if (!expansions_.Active()) return;
    if (definition_depth_ == 0) {  // a definition begun inside the body keeps its lines unassembled
        conditions_.SetAssemblingNext(true);
        if (!forced) conditions_.SetAssembling(true);  // the caller's next line is assembled, whatever the body left open
    }
    conditions_.Clear();
    expansions_.DropLocals();
    if (!forced && expansions_.Repeat()) {
        listing_.SetOn(expansions_.Innermost().saved_listing_on && listing_.ListsMacros());
        listing_.SetNextOn(listing_.On());
        return;
    }
    bool saved_listing_on = expansions_.Pop(conditions_.Levels());
    listing_.SetNextOn(saved_listing_on);
    if (!forced) listing_.SetOn(saved_listing_on);
}

// Writes the next line of the innermost expansion into the line buffer,
// after ending every expansion whose body is used up; false when none is left.
bool Assembler::NextExpansionLine() {
    while (expansions_.Active() && expansions_.BodyUsedUp()) EndExpansion(false);
    if (!expansions_.Active()) return false;
    expansions_.BuildLine(symbols_, lexer_.default_radix, source_.line);
    return true;
}

}  // namespace tvx
