// Macros: the statement routines of MACRO and REPT definitions, calls,
// LOCAL and EXITM. Definitions are stored as text (MacroStore) in the first
// pass; calls push expansion frames (Expansions) whose lines the line reader
// takes before the next line of a file.
#include "asm/context.h"
#include "asm/input/line_reader.h"
#include "asm/recognizer/routines.h"

namespace tvx {
namespace {

// Whether a word is a keyword, in either case.
bool IsKeyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != keyword[i]) return false;
    }
    return true;
}

}  // namespace

namespace macros {

void NoteMacroDefinition(Statement& s, const SymbolRecord* macro);

// The kind byte of a macro's definition: 'M', 'R', or 0 when it has none.
char MacroKind(Statement& s, const SymbolRecord* macro) {
    Assembler& run = s.run;
    if (macro == &run.lexer_.NumberToken() || !(macro->flags & SymMacro)) return 0;
    int kind = run.macro_store_.Peek(run.macro_store_.DefinitionStart(static_cast<uint32_t>(macro->value)));
    return kind == 'M' || kind == 'R' ? static_cast<char>(kind) : 0;
}

// Whether the next word on the line, after blanks and an optional ":", is MACRO or REPT.
bool MacroKeywordFollows(Statement& s) {
    const SourceInput& source = s.run.source_;
    size_t at = source.BlanksAhead();
    if (source.PeekChar(at) == ':') ++at;
    std::string_view word = source.WordAhead(source.BlanksAhead(at), s.run.lexer_.CollectingMacro());
    return IsKeyword(word, "MACRO") || IsKeyword(word, "REPT");
}

// Reads a list of names (formal parameters or LOCAL names) from the rest of
// the line into out, each name followed by a 0 byte and the list closed by a
// new-line; out never grows beyond limit bytes. Returns the number of names.
// Its errors point at the character that shows them; caret is where the last
// of them pointed (unchanged when there was none), for a later error of the line.
unsigned ParseNameList(Statement& s, std::string& out, size_t limit, size_t& caret) {
    Assembler& run = s.run;
    SourceInput& source = run.source_;
    unsigned count = 0;
    size_t entry = 0;  // characters of the current name
    auto put = [&](char c) {
        if (out.size() + 1 < limit) out.push_back(c);
    };
    auto report_here = [&](unsigned number) {
        caret = source.ScanPos() > 0 ? source.ScanPos() - 1 : 0;
        run.report_.ErrorAt(number, caret);
    };
    for (int c; (c = source.TakeUnless(';')) >= 0;) {
        if (IsBlank(c)) continue;
        if (c == '#') {
            report_here(kErrMacroOperator);
            continue;
        }
        if (c == ',') {
            if (entry == 0) report_here(kErrMissingParameter);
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
        report_here(kErrMissingParameter);  // a trailing comma
    }
    out.push_back('\n');
    return count;
}

// Reads the arguments of a call from the rest of the line into its frame: ","
// ends an argument and a backslash takes the next character literally. An
// empty body ends the expansion at once.
void ParseArguments(Statement& s, ExpansionFrame& frame) {
    Assembler& run = s.run;
    if (run.expansions_.BodyEmpty()) {
        EndExpansion(run, true);
        run.source_.SkipLine();
        return;
    }
    std::string& args = frame.arguments;
    args.clear();
    auto put = [&](char c) {
        if (args.size() + 2 < kMacroListMax) args.push_back(c);
    };
    SourceInput& source = run.source_;
    source.SkipBlanks();
    for (int c; (c = source.TakeUnless(';')) >= 0;) {
        if (c == ',') {
            put('\0');
        } else if (c == '\\') {
            int next = source.TakeUnless('\n');
            if (next >= 0) put(static_cast<char>(next));
        } else {
            put(static_cast<char>(c));
        }
    }
    args.push_back('\0');
    args.push_back('\n');
    run.source_.SkipLine();
}

// A macro name as the label of a MACRO or REPT line.
Outcome MacroNameLabel(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (eng.current_token == &run.lexer_.NumberToken() || !(eng.current_token->flags & SymMacro)) return Outcome::Decline;
    return MacroKeywordFollows(s) ? Outcome::Accept : Outcome::Decline;
}

// MACRO or REPT after a label: starts reading a definition, stored when the
// label is a new name, met again (and not stored) when it is a macro of the
// first pass.
Outcome DefineMacro(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    bool rept = IsToken(eng.current_token, ReservedId::REPT);
    if (!rept && !IsToken(eng.current_token, ReservedId::MACRO)) return Outcome::Decline;
    if (run.definition_depth_ != 0) SetDefinitionDepth(run, static_cast<uint16_t>(run.definition_depth_ + 1));
    if (!run.conditions_.Assembling()) return Outcome::Decline;
    SetDefinitionDepth(run, 1);
    run.conditions_.SetAssemblingNext(false);
    run.macro_definition_line_ = true;
    run.macro_store_.StopStoring();
    const StackEntry& first = eng.Entry(0);
    SymbolRecord* label = first.token;
    if (run.pass_two_ && label && (first.flags & (SymMacro | SymUndefined))) NoteMacroDefinition(s, label);
    if (label && (first.flags & SymMacro) && !(first.flags & SymFixed)) {
        label->flags |= SymPass2 | SymFixed;
    } else if (label && (first.flags & SymUndefined)) {
        label->flags = SymReserved | SymMacro;
        label->value = static_cast<int32_t>(run.macro_store_.StartDefinition());
        run.macro_store_.StoreByte(rept ? 'R' : 'M');
        run.macro_store_.StoreByte(0);
    } else if (first.flags & SymReserved) {
        run.report_.Error(kErrMissingLabel);
    }
    std::string formals;
    size_t caret = run.lexer_.TokenColumn();
    ParseNameList(s, formals, SIZE_MAX, caret);
    run.macro_store_.StoreText(formals);
    run.source_.SkipLine();
    return Outcome::Accept;
}

// The second pass meets a definition line of a macro: every definition after
// its first is reported, since the first one stays the macro's text.
void NoteMacroDefinition(Statement& s, const SymbolRecord* macro) {
    Assembler& run = s.run;
    if (run.macros_met_.contains(macro)) {
        run.report_.Warning(kWarnMacroDefinedAgain, macro->name);
        return;
    }
    run.budget_.ChargeHeap(kSetEntryCost, true);
    run.macros_met_.insert(macro);
}

// ENDM: ends the definition being read (a nested ENDM is stored as a body
// line). A label in front of it is stored as the definition's last line.
Outcome EndMacro(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::ENDM)) return Outcome::Decline;
    if (run.definition_depth_ == 0) {
        if (!run.conditions_.Assembling()) return Outcome::Decline;
        run.report_.Error(kErrOutsideMacro, "ENDM");
        return Outcome::Accept;
    }
    SetDefinitionDepth(run, static_cast<uint16_t>(run.definition_depth_ - 1));
    if (run.definition_depth_ != 0) return Outcome::Decline;
    run.conditions_.SetAssemblingNext(true);
    if (run.macro_store_.Storing()) {
        if (eng.token_index > 0) {
            run.macro_store_.StoreText(run.source_.TextTo(run.lexer_.TokenColumn()));
            run.macro_store_.StoreByte('\n');
        }
        run.macro_store_.StoreByte(0);
    }
    run.macro_store_.StopStoring();
    return Outcome::Accept;
}

// Any line while a definition is being read: stored as read, new-line included.
Outcome StoreBodyLine(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    // Recognize makes this test before calling: keep them alike.
    if (run.definition_depth_ == 0) return Outcome::Decline;
    if (run.macro_store_.Storing()) {
        std::string_view text = run.source_.Text();
        for (char c : text.substr(0, text.find('\n'))) run.macro_store_.StoreByte(static_cast<uint8_t>(c));
        run.macro_store_.StoreByte('\n');
    }
    if (!IsToken(eng.current_token, ReservedId::Newline)) run.source_.SkipLine();
    return Outcome::Accept;
}

// A statement that calls a macro: the expansion starts; a MACRO call reads
// its arguments, a REPT call goes on to its count.
Outcome CallMacro(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    char kind = MacroKind(s, eng.current_token);
    if (kind == 0) return Outcome::Decline;
    PushExpansion(run, eng.current_token);
    if (kind != 'M') return Outcome::Decline;
    ParseArguments(s, run.expansions_.Innermost());
    return Outcome::Accept;
}

// A statement that calls a REPT block (its frame is already pushed).
Outcome CallRepeat(Statement& s, int32_t) {
    return MacroKind(s, s.engine.current_token) == 'R' && s.run.expansions_.Active() ? Outcome::Accept : Outcome::Decline;
}

// The repeat count of a REPT call and the arguments after it. A count of 0 or
// less ends the expansion at once; so do a reserved word (error 6) and a
// relocatable or external value (error 10).
Outcome RepeatCount(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!run.expansions_.Active()) return Outcome::Decline;
    const StackEntry& e = eng.Entry(eng.token_index);
    bool bad = (e.flags & SymReserved) != 0;
    bool relocatable = !bad && (e.flags & SymRelocatable);
    if (bad) run.report_.Error(kErrBadOperand);
    if (relocatable) run.report_.Error(kErrRelocatable);
    if (bad || relocatable || e.value <= 0) {
        EndExpansion(run, true);
        run.source_.SkipLine();
        return Outcome::Accept;
    }
    ExpansionFrame& frame = run.expansions_.Innermost();
    frame.repeat_count = e.value;
    SourceInput& source = run.source_;
    if (source.RestIsBlankOrComment()) {  // the count alone: no arguments
        source.SkipLine();
        return Outcome::Accept;
    }
    source.SkipBlanks();
    if (!source.TakeIf(',')) run.report_.ErrorAt(kErrMissingInserted, source.ScanPos(), ",");
    ParseArguments(s, frame);
    return Outcome::Accept;
}

// LOCAL: the names of this expansion's local labels, numbered from LocalLabelCounter.
Outcome DeclareLocal(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::LOCAL)) return Outcome::Decline;
    if (!run.expansions_.Active()) {
        run.report_.Error(kErrOutsideMacro, "LOCAL");
    } else if (run.expansions_.Innermost().has_locals) {
        run.report_.Error(kErrOneLocal);
    } else {
        size_t caret = run.lexer_.TokenColumn();
        unsigned count = ParseNameList(s, run.expansions_.OpenLocals(), kMacroListMax, caret);
        run.expansions_.CountLocals(count);
        if (count == 0) run.report_.ErrorAt(kErrNoLocals, caret);  // where the list's last error pointed
    }
    run.source_.SkipLine();
    return Outcome::Accept;
}

// EXITM: ends the innermost expansion at once, with every repetition left.
Outcome ExitMacro(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (!IsToken(eng.current_token, ReservedId::EXITM)) return Outcome::Decline;
    if (run.expansions_.Active()) {
        EndExpansion(run, true);
    } else {
        run.report_.Error(kErrOutsideMacro, "EXITM");
    }
    return Outcome::Accept;
}

}  // namespace macros

}  // namespace tvx
