// The statement recognizer: the engine that walks the syntax network one
// token at a time, the statement end, and the shared primitives.
#include <initializer_list>
#include <vector>

#include "asm/context.h"
#include "asm/outputs/object_emit.h"
#include "asm/recognizer/routines.h"
#include "asm/outputs/line_errors.h"
#include "asm/outputs/listing.h"

namespace tvx {

void StartSingleValue(Statement& s, State callee);
bool EndSingleValue(Statement& s);
void DefineLabel(Statement& s, SymbolRecord* label, uint16_t first_flags);

namespace {

namespace st = statement;
namespace ex = expressions;
namespace co = conditionals;
namespace ma = macros;

// Nodes where the walk can take a short way: the single-value expression's
// start and end (see StartSingleValue and EndSingleValue), routines of this
// file called directly, and the tests of an open definition and of a skipped
// region, made before their routines are called.
enum NodeShortcut : uint8_t {
    kNoShortcut, kExpressionEnd, kValueCall, kMatchToken, kMatchName, kMarkUse, kBodyLine, kFalseLine
};

// The shortcut of every node, where the rows are those the short ways stand for.
std::vector<uint8_t> ComputeShortcuts() {
    const auto net = SyntaxNetwork();
    std::vector<uint8_t> shortcuts(net.size(), kNoShortcut);
    auto rows_are = [&](State state, std::initializer_list<Routine> routines) {
        size_t at = FirstNode(state), k = 0;
        for (Routine r : routines) {
            if (at + k >= net.size() || net[at + k].state != state || net[at + k].routine != r) return false;
            ++k;
        }
        return true;
    };
    if (rows_are(State::ExprAfter, {ex::ExprBinary, ex::ExprClose, ex::ExprEnd, ex::ExprHighLow, st::ReturnNet}))
        for (size_t k = 0; k <= 2; ++k) shortcuts[FirstNode(State::ExprAfter) + k] = kExpressionEnd;
    const bool operand_rows = rows_are(State::OperandExpressionNet, {ex::AllowRelocHighLow, st::Skip}) &&
                              net[FirstNode(State::OperandExpressionNet) + 1].argument == 0 &&
                              net[FirstNode(State::OperandExpressionNet) + 1].successor == State::ExpressionNet;
    const bool expression_rows =
        rows_are(State::ExpressionNet, {st::MatchToken, st::MatchToken, st::Skip}) &&
        TokenOf(net[FirstNode(State::ExpressionNet)].argument) == ReservedId::HIGH &&
        TokenOf(net[FirstNode(State::ExpressionNet) + 1].argument) == ReservedId::LOW &&
        net[FirstNode(State::ExpressionNet) + 2].argument == 0 &&
        net[FirstNode(State::ExpressionNet) + 2].successor == State::ExprOperand &&
        rows_are(State::ExprOperand, {ex::ExprOperandRoutine}) &&
        net[FirstNode(State::ExprOperand)].successor == State::ExprAfter;
    for (size_t i = 0; i < net.size(); ++i) {
        const Routine r = net[i].routine;
        if (r == st::MatchToken) shortcuts[i] = kMatchToken;
        if (r == st::MatchName) shortcuts[i] = kMatchName;
        if (r == st::MatchAndMarkUse) shortcuts[i] = kMarkUse;
        if (r == ma::StoreBodyLine) shortcuts[i] = kBodyLine;
        if (r == co::SkipFalseLine) shortcuts[i] = kFalseLine;
        if (r != st::CallNet || !expression_rows) continue;
        if (net[i].successor == State::ExpressionNet || (net[i].successor == State::OperandExpressionNet && operand_rows))
            shortcuts[i] = kValueCall;
    }
    return shortcuts;
}

// Built once when the program starts, like the walk's rows (syntax_network.cpp),
// so that a step of the walk makes no test of a function-local static.
const std::vector<uint8_t> kShortcuts = ComputeShortcuts();

}  // namespace

// The nodes that take the walk's two checked short ways.
ShortWays CountShortWays() {
    const auto net = SyntaxNetwork();
    const std::vector<uint8_t> shortcuts = ComputeShortcuts();
    ShortWays ways;
    for (size_t i = 0; i < net.size(); ++i) {
        if (shortcuts[i] == kExpressionEnd) ++ways.expression_ends;
        if (shortcuts[i] != kValueCall) continue;
        ++ways.value_calls;
        if (net[i].successor == State::OperandExpressionNet) ++ways.operand_value_calls;
    }
    return ways;
}

// One step of the engine for one token.
void Recognize(Statement& s, SymbolRecord* token) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    eng.current_token = token;
    eng.StoreEntry(eng.token_index, EntryOf(token));
    if (eng.xref_use && !(token->flags & (SymReserved | SymExternal)) && token != &run.lexer_.NumberToken())
        RecordXref(run, token, static_cast<uint32_t>(run.location_->value), run.location_->flags, false);

    const auto net = SyntaxNetwork();
    const auto nexts = NextNodes();
    const auto firsts = FirstNodes();
    const bool shortcut = !run.walk_every_node_;
    const std::vector<uint8_t>& shortcuts = kShortcuts;
    for (;;) {
        uint8_t short_way = kNoShortcut;
        if (eng.current_token && shortcut) {  // alternatives that cannot take the token are stepped over, in table order
            eng.current_node = nexts[eng.current_node][TokenClass(eng.current_token->id,
                                                            static_cast<uint32_t>(eng.current_token->value),
                                                            (eng.current_token->flags & SymMacro) != 0)];
            short_way = shortcuts[eng.current_node];
        }
        const SyntaxNode& node = net[eng.current_node];
        Outcome outcome;
        bool value_taken = false;
        switch (short_way) {
        case kExpressionEnd:
            outcome = EndSingleValue(s) ? Outcome::Jump : node.routine(s, node.argument);
            break;
        case kValueCall:
            if (IsValue(eng.stack[eng.token_index])) {
                StartSingleValue(s, node.successor);
                value_taken = true;
                outcome = Outcome::Accept;
                break;
            }
            outcome = node.routine(s, node.argument);
            break;
        case kMatchToken: outcome = statement::MatchToken(s, node.argument); break;
        case kMatchName: outcome = statement::MatchName(s, node.argument); break;
        case kMarkUse: outcome = statement::MatchAndMarkUse(s, node.argument); break;
        // The routines' own first tests: no definition open, the lines assembled.
        case kBodyLine:
            outcome = run.definition_depth_ == 0 ? Outcome::Decline : ma::StoreBodyLine(s, node.argument);
            break;
        case kFalseLine:
            outcome = run.conditions_.Assembling() ? Outcome::Decline : co::SkipFalseLine(s, node.argument);
            break;
        default: outcome = node.routine(s, node.argument); break;
        }
        if (value_taken) break;  // accepted, the walk stands at ExprAfter
        if (outcome == Outcome::Accept) {
            eng.current_node = firsts[static_cast<size_t>(node.successor)];
            break;
        }
        eng.current_node = outcome == Outcome::Decline ? static_cast<uint16_t>(eng.current_node + 1)
                        : outcome == Outcome::GoOn  ? firsts[static_cast<size_t>(node.successor)]
                                                    : eng.jump;
        // Every state ends in an alternative that accepts or moves on, so the
        // walk cannot leave the table; should it ever, the line is skipped.
        if (eng.current_node >= net.size()) eng.current_node = FirstNode(State::SkipRest);
    }

    if (eng.restart_line) {
        eng.restart_line = false;
        eng.current_node = FirstNode(State::Start);
        run.source_.ResetLine();
        eng.token_index = 0;
    } else if (IsToken(eng.current_token, ReservedId::Newline)) {
        EndStatement(s);
    } else {
        ++eng.token_index;
    }
}

// A sub-network call for an expression whose first token is a value: does at
// once what CallNet, AllowRelocHighLow (for an operand), the HIGH and LOW
// tests and ExprOperandRoutine do in turn, the last accepting the value.
void StartSingleValue(Statement& s, State callee) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    eng.StoreEntry(eng.token_index + 1, eng.Entry(eng.token_index));
    eng.stack[eng.token_index] = StackEntry{nullptr, SymReserved | SymFixed, eng.current_node};
    ++eng.token_index;
    if (callee == State::OperandExpressionNet) eng.high_low_reloc_allowed = true;
    if (run.pass_two_ && (eng.stack[eng.token_index].flags & SymUndefined)) run.report_.Error(kErrUndefinedLabel);
    eng.current_node = FirstNode(State::ExprAfter);  // ExprOperandRoutine's successor
}

// The end of an expression that is one value: with [call marker, value]
// below a token that is no binary operator, does at once what ExprBinary,
// ExprClose, ExprEnd, ExprHighLow and ReturnNet do in turn (the first two
// decline, the third sets the token aside and leaves the value as the result,
// the fourth finds no HIGH or LOW, the last puts the result in the marker's
// place and goes on after the CallNet node). False for any other stack.
bool EndSingleValue(Statement& s) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const size_t ti = eng.token_index;
    if (ti < 2 || eng.stack[ti - 2].token != nullptr || !IsValue(eng.stack[ti - 1]) ||
        ex::IsBinaryOperator(eng.stack[ti]))
        return false;
    const StackEntry term = eng.stack[ti];
    run.lexer_.PushBack(term.token, term.value, term.flags);
    StackEntry& result = eng.stack[ti - 1];
    if (!(result.flags & SymExternal)) {
        result.token = &run.lexer_.NumberToken();
        ex::SyncNumberToken(s, result);
    }
    MakeCurrent(run, result.token);
    eng.high_low_reloc_allowed = false;
    const int32_t caller = eng.stack[ti - 2].value;
    eng.stack[ti - 2] = StackEntry{eng.current_token, result.flags, result.value};
    eng.token_index = ti - 2;
    eng.jump = static_cast<uint16_t>(caller + 1);
    return true;
}

// Makes a token the current token and the previous token of the lexer.
void MakeCurrent(Assembler& run, SymbolRecord* t) {
    run.engine_.current_token = t;
    run.lexer_.SetPrevious(t);
}

namespace {

// What the listing shows of the statement that ends.
ListedLine ListedStatement(const Assembler& run) {
    const Recognizer& engine = run.engine_;
    const SourceInput& source = run.source_;
    return ListedLine{static_cast<uint16_t>(engine.label_value), engine.label_flags,
                      source.macro_line           ? LineOrigin::Macro
                      : source.LineFromInclude() ? LineOrigin::Include
                                                  : LineOrigin::Source,
                      engine.code, source.Text(), engine.page_eject};
}

// Lists the statement that ends. Out of line: most runs list nothing, and
// the statement end stays small.
[[gnu::noinline]] void ListStatement(Assembler& run) { run.listing_->ListLine(ListedStatement(run)); }

}  // namespace

// Ends a statement: defines its label, lists it, passes its bytes on and
// advances the location counter.
void EndStatement(Statement& s) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    StackEntry& first = eng.Entry(0);
    // The record's flags as they stand now: a MACRO or REPT line has made its new name a macro.
    bool labelled = run.conditions_.Assembling() && first.token && !(first.flags & SymReserved) &&
                    first.token != &run.lexer_.NumberToken() && !(first.token->flags & SymReserved) &&
                    !run.macro_definition_line_;
    run.macro_definition_line_ = false;
    if (labelled) {
        // A name alone on an indented line, without ":", is a label by the
        // language's rule, but almost always a misspelt operation.
        if (eng.token_index == 1 && (run.source_.At(0) == ' ' || run.source_.At(0) == '\t'))
            run.report_.Warning(kWarnNameAlone, first.token->name);
        DefineLabel(s, first.token, first.flags);
        first.value = first.token->value;
        first.flags = first.token->flags;
        if (!(first.flags & SymExternal))
            RecordXref(run, first.token, static_cast<uint32_t>(first.value), first.flags, true);
    }
    eng.xref_use = false;
    Listing& listing = *run.listing_;
    if (run.pass_two_) {
        // Asked here as ListLine asks it, so that a line nobody reads is not gathered.
        if ((listing.On() && listing.Wanted()) || run.errors_->AnyPending()) ListStatement(run);
        CollectCode(run);
    }
    run.conditions_.EndStatement();
    listing.EndStatement();
    eng.label_flags = run.location_->flags;
    run.location_->value = static_cast<int32_t>(static_cast<uint32_t>(run.location_->value) + eng.code.size());
    eng.label_value = run.location_->value;
    eng.token_index = 0;
    eng.code.clear();
    eng.page_eject = false;
    eng.high_low_reloc_allowed = false;
    eng.current_node = FirstNode(State::Start);
}

// Gives a statement's label its value and flags, with the redefinition and
// phase checks of the second pass.
void DefineLabel(Statement& s, SymbolRecord* label, uint16_t first_flags) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    // "$" (or "*") as a label, as in "*= $300", would move the location counter
    // out of its segment behind the segments' backs; it stays where it is, and
    // the second pass reports the redefinition.
    if (label == run.location_) {
        if (run.pass_two_) run.report_.Error(kErrRedefined);
        return;
    }
    int32_t v = eng.label_value;
    uint16_t lf = eng.label_flags;
    if (!run.pass_two_ || (first_flags & SymUndefined)) {
        label->value = v;
    } else if (first_flags & SymFixed) {
        run.report_.Error(kErrRedefined);
    } else if (!(lf & SymFixed)) {
        label->value = v;
    } else if (v != label->value) {
        run.report_.Error(kErrPhase);
    }
    uint16_t flags = static_cast<uint16_t>((first_flags & 0x0134) | lf);
    if (run.pass_two_) {
        flags |= SymPass2;
    } else {
        flags &= static_cast<uint16_t>(~SymFixed);
    }
    label->flags = flags;
}

namespace statement {

// Accepts a user symbol or "$".
Outcome MatchName(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    const SymbolRecord* t = eng.current_token;
    return (t->flags & SymReserved) || t == &run.lexer_.NumberToken() ? Outcome::Decline : Outcome::Accept;
}

// Accepts the given token, or any token with none given.
Outcome MatchToken(Statement& s, int32_t token) {
    Recognizer& eng = s.engine;
    if (token == 0) return Outcome::Accept;
    return IsToken(eng.current_token, TokenOf(token)) ? Outcome::Accept : Outcome::Decline;
}

// Accepts the given token; when another is current, reports it missing,
// inserts it and sets the current token aside for the next step.
Outcome ExpectToken(Statement& s, int32_t token) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (IsToken(eng.current_token, TokenOf(token))) return Outcome::Accept;
    SymbolRecord* expected = run.symbols_.Reserved(TokenOf(token));
    run.report_.Error(kErrMissingInserted, expected->name);
    const StackEntry& here = eng.Entry(eng.token_index);
    run.lexer_.PushBack(eng.current_token, here.value, here.flags);
    MakeCurrent(run, expected);
    eng.StoreEntry(eng.token_index, EntryOf(expected));
    return Outcome::Accept;
}

// Moves on to the successor's state with the same token (when the token fits).
Outcome Skip(Statement& s, int32_t token) {
    Recognizer& eng = s.engine;
    return token == 0 || IsToken(eng.current_token, TokenOf(token)) ? Outcome::GoOn : Outcome::Decline;
}

// Enters a sub-network: a call marker goes below the current token.
Outcome CallNet(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    eng.StoreEntry(eng.token_index + 1, eng.Entry(eng.token_index));
    eng.stack[eng.token_index] = StackEntry{nullptr, SymReserved | SymFixed, eng.current_node};
    ++eng.token_index;
    return Outcome::GoOn;
}

// Leaves a sub-network: its result takes the call marker's place and the
// walk goes on after the CallNet node.
Outcome ReturnNet(Statement& s, int32_t) {
    Recognizer& eng = s.engine;
    size_t m = eng.token_index;
    while (m > 0) {
        --m;
        if (eng.stack[m].token == nullptr) {
            int32_t caller = eng.stack[m].value;
            const StackEntry& result = eng.stack[eng.token_index];
            eng.stack[m] = StackEntry{eng.current_token, result.flags, result.value};
            eng.token_index = m;
            eng.jump = static_cast<uint16_t>(caller + 1);
            return Outcome::Jump;
        }
    }
    eng.jump = FirstNode(State::Start);
    return Outcome::Jump;
}

// Reports a descriptor's error, then moves on to the successor's state.
Outcome ErrorNode(Statement& s, int32_t d) {
    Assembler& run = s.run;
    ReportDescriptorError(run, static_cast<Descriptor>(d));
    return Outcome::GoOn;
}

// Marks the names of the statement as cross-reference uses from here on.
Outcome MatchAndMarkUse(Statement& s, int32_t token) {
    Recognizer& eng = s.engine;
    eng.xref_use = token == 0 || IsToken(eng.current_token, TokenOf(token));
    if (token != 0) return eng.xref_use ? Outcome::Accept : Outcome::Decline;
    return Outcome::GoOn;
}

// Opens (modes 0 and 1) or closes (modes 2 and 4) a quoted string.
Outcome StringDelimiter(Statement& s, int32_t mode) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    SymbolRecord* t = eng.current_token;
    bool quote = IsToken(t, ReservedId::Quote) ||
                 IsToken(t, ReservedId::DoubleQuote);
    if (mode == kStringOpen || mode == kStringOpenString) {
        if (!quote) return Outcome::Decline;
        char q = t->name[0];
        if (mode == kStringOpenString) {
            int c0 = run.source_.PeekChar(0), c1 = run.source_.PeekChar(1), c2 = run.source_.PeekChar(2);
            bool one_char = c0 >= 0 && c0 != q && c0 != '\n' && c1 == q;
            bool ends_item = c2 == ',' || c2 == ' ' || c2 == '\t' || c2 == '\r' || c2 == ';' || c2 == '\n';
            if (one_char && !ends_item) return Outcome::Decline;
        }
        eng.open_quote = t;
        run.lexer_.OpenString(q);
        return Outcome::Accept;
    }
    if (!quote) {
        run.report_.Error(kErrMissingInserted, eng.open_quote ? std::string_view(eng.open_quote->name) : "'");
        if (IsToken(t, ReservedId::Newline)) {
            run.lexer_.PushBack(t, 0, t->flags);
            eng.current_token = eng.open_quote;
        } else {
            run.source_.UngetChar(eng.Entry(eng.token_index).value);
        }
    }
    run.lexer_.CloseString();
    size_t k = eng.token_index > 0 ? eng.token_index - 1 : 0;
    int32_t last = 0;
    if (eng.stack[k].flags & SymReserved) {
        if (mode == kStringClose) run.report_.Error(kErrEmptyString);
    } else {
        last = eng.stack[k].value;
        while (k > 0 && !(eng.stack[k].flags & SymReserved)) --k;
    }
    eng.token_index = k;
    run.lexer_.NumberToken().value = last;
    run.lexer_.NumberToken().flags = SymFixed;
    eng.stack[k] = StackEntry{&run.lexer_.NumberToken(), SymFixed, last};
    MakeCurrent(run, &run.lexer_.NumberToken());
    return Outcome::Accept;
}

// Collects string characters into a text buffer (started by a non-null argument).
Outcome CollectString(Statement& s, int32_t buffer) {
    Recognizer& eng = s.engine;
    Assembler& run = s.run;
    if (buffer != static_cast<int32_t>(TextBuffer::None)) {
        switch (static_cast<TextBuffer>(buffer)) {
        case TextBuffer::Title: eng.collect_target = &run.listing_->Title(); break;
        case TextBuffer::Subtitle: eng.collect_target = &run.listing_->Subtitle(); break;
        case TextBuffer::Module: eng.collect_target = &run.module_name_; break;
        case TextBuffer::Message: eng.collect_target = &run.dot_.message; break;
        default: eng.collect_target = &run.include_name_; break;
        }
        eng.collect_target->clear();
        // The listing keeps its own copy of the module name for its page headers.
        if (eng.collect_target == &run.module_name_) run.listing_->SetModuleName({});
        eng.collect_limit = static_cast<TextBuffer>(buffer) == TextBuffer::Module ? 16 : 131;
    }
    if (eng.current_token != &run.lexer_.NumberToken()) return Outcome::Decline;
    if (eng.collect_target && eng.collect_target->size() < eng.collect_limit) {
        eng.collect_target->push_back(static_cast<char>(eng.Entry(eng.token_index).value));
        if (eng.collect_target == &run.module_name_) run.listing_->SetModuleName(run.module_name_);
    }
    return Outcome::Accept;
}

}  // namespace statement

}  // namespace tvx
