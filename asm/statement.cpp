// The statement recognizer: the engine that walks the syntax network one
// token at a time, the statement end, and the shared primitives.
#include <initializer_list>
#include <vector>

#include "asm/assembler.h"

namespace tvx {
namespace {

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
    using A = Assembler;
    if (rows_are(State::ExprAfter, {&A::ExprBinary, &A::ExprClose, &A::ExprEnd, &A::ExprHighLow, &A::ReturnNet}))
        for (size_t k = 0; k <= 2; ++k) shortcuts[FirstNode(State::ExprAfter) + k] = kExpressionEnd;
    const bool operand_rows = rows_are(State::OperandExpressionNet, {&A::AllowRelocHighLow, &A::Skip}) &&
                              net[FirstNode(State::OperandExpressionNet) + 1].argument == 0 &&
                              net[FirstNode(State::OperandExpressionNet) + 1].successor == State::ExpressionNet;
    const bool expression_rows =
        rows_are(State::ExpressionNet, {&A::MatchToken, &A::MatchToken, &A::Skip}) &&
        TokenOf(net[FirstNode(State::ExpressionNet)].argument) == ReservedId::HIGH &&
        TokenOf(net[FirstNode(State::ExpressionNet) + 1].argument) == ReservedId::LOW &&
        net[FirstNode(State::ExpressionNet) + 2].argument == 0 &&
        net[FirstNode(State::ExpressionNet) + 2].successor == State::ExprOperand &&
        rows_are(State::ExprOperand, {&A::ExprOperandRoutine}) &&
        net[FirstNode(State::ExprOperand)].successor == State::ExprAfter;
    for (size_t i = 0; i < net.size(); ++i) {
        const Routine r = net[i].routine;
        if (r == &A::MatchToken) shortcuts[i] = kMatchToken;
        if (r == &A::MatchName) shortcuts[i] = kMatchName;
        if (r == &A::MatchAndMarkUse) shortcuts[i] = kMarkUse;
        if (r == &A::StoreBodyLine) shortcuts[i] = kBodyLine;
        if (r == &A::SkipFalseLine) shortcuts[i] = kFalseLine;
        if (r != &A::CallNet || !expression_rows) continue;
        if (net[i].successor == State::ExpressionNet || (net[i].successor == State::OperandExpressionNet && operand_rows))
            shortcuts[i] = kValueCall;
    }
    return shortcuts;
}

}  // namespace

// One step of the engine for one token.
void Assembler::Recognize(SymbolRecord* token) {
    current_token_ = token;
    StoreEntry(token_index_, EntryOf(token));
    if (xref_use_ && !(token->flags & (SymReserved | SymExternal)) && token != &number_token_)
        RecordXref(token, static_cast<uint32_t>(location_->value), location_->flags, false);

    const auto net = SyntaxNetwork();
    const auto nexts = NextNodes();
    const auto firsts = FirstNodes();
    const bool shortcut = !walk_every_node_;
    static const std::vector<uint8_t> shortcuts = ComputeShortcuts();
    for (;;) {
        uint8_t short_way = kNoShortcut;
        if (current_token_ && shortcut) {  // alternatives that cannot take the token are stepped over, in table order
            current_node_ = nexts[current_node_][TokenClass(current_token_->id,
                                                            static_cast<uint32_t>(current_token_->value),
                                                            (current_token_->flags & SymMacro) != 0)];
            short_way = shortcuts[current_node_];
        }
        const SyntaxNode& node = net[current_node_];
        Outcome outcome;
        bool value_taken = false;
        switch (short_way) {
        case kExpressionEnd:
            outcome = EndSingleValue() ? Outcome::Jump : (this->*node.routine)(node.argument);
            break;
        case kValueCall:
            if (IsValue(stack_[token_index_])) {
                StartSingleValue(node.successor);
                value_taken = true;
                outcome = Outcome::Accept;
                break;
            }
            outcome = (this->*node.routine)(node.argument);
            break;
        case kMatchToken: outcome = MatchToken(node.argument); break;
        case kMatchName: outcome = MatchName(node.argument); break;
        case kMarkUse: outcome = MatchAndMarkUse(node.argument); break;
        // The routines' own first tests: no definition open, the lines assembled.
        case kBodyLine: outcome = definition_depth_ == 0 ? Outcome::Decline : StoreBodyLine(node.argument); break;
        case kFalseLine: outcome = conditions_.Assembling() ? Outcome::Decline : SkipFalseLine(node.argument); break;
        default: outcome = (this->*node.routine)(node.argument); break;
        }
        if (value_taken) break;  // accepted, the walk stands at ExprAfter
        if (outcome == Outcome::Accept) {
            current_node_ = firsts[static_cast<size_t>(node.successor)];
            break;
        }
        current_node_ = outcome == Outcome::Decline ? static_cast<uint16_t>(current_node_ + 1)
                        : outcome == Outcome::GoOn  ? firsts[static_cast<size_t>(node.successor)]
                                                    : jump_;
        // Every state ends in an alternative that accepts or moves on, so the
        // walk cannot leave the table; should it ever, the line is skipped.
        if (current_node_ >= net.size()) current_node_ = FirstNode(State::SkipRest);
    }

    if (restart_line_) {
        restart_line_ = false;
        current_node_ = FirstNode(State::Start);
        source_.ResetLine();
        token_index_ = 0;
    } else if (IsToken(current_token_, ReservedId::Newline)) {
        EndStatement();
    } else {
        ++token_index_;
    }
}

// A sub-network call for an expression whose first token is a value: does at
// once what CallNet, AllowRelocHighLow (for an operand), the HIGH and LOW
// tests and ExprOperandRoutine do in turn, the last accepting the value.
void Assembler::StartSingleValue(State callee) {
    StoreEntry(token_index_ + 1, Entry(token_index_));
    stack_[token_index_] = StackEntry{nullptr, SymReserved | SymFixed, current_node_};
    ++token_index_;
    if (callee == State::OperandExpressionNet) high_low_reloc_allowed_ = true;
    if (pass_two_ && (stack_[token_index_].flags & SymUndefined)) ReportError(kErrUndefinedLabel);
    current_node_ = FirstNode(State::ExprAfter);  // ExprOperandRoutine's successor
}

// The end of an expression that is one value: with [call marker, value]
// below a token that is no binary operator, does at once what ExprBinary,
// ExprClose, ExprEnd, ExprHighLow and ReturnNet do in turn (the first two
// decline, the third sets the token aside and leaves the value as the result,
// the fourth finds no HIGH or LOW, the last puts the result in the marker's
// place and goes on after the CallNet node). False for any other stack.
bool Assembler::EndSingleValue() {
    const size_t ti = token_index_;
    if (ti < 2 || stack_[ti - 2].token != nullptr || !IsValue(stack_[ti - 1]) || IsBinaryOperator(stack_[ti]))
        return false;
    const StackEntry term = stack_[ti];
    PushBack(term.token, term.value, term.flags);
    StackEntry& result = stack_[ti - 1];
    if (!(result.flags & SymExternal)) {
        result.token = &number_token_;
        SyncNumberToken(result);
    }
    MakeCurrent(result.token);
    high_low_reloc_allowed_ = false;
    const int32_t caller = stack_[ti - 2].value;
    stack_[ti - 2] = StackEntry{current_token_, result.flags, result.value};
    token_index_ = ti - 2;
    jump_ = static_cast<uint16_t>(caller + 1);
    return true;
}

// Ends a statement: defines its label, lists it, passes its bytes on and
// advances the location counter.
void Assembler::EndStatement() {
    StackEntry& first = Entry(0);
    // The record's flags as they stand now: a MACRO or REPT line has made its new name a macro.
    bool labelled = conditions_.Assembling() && first.token && !(first.flags & SymReserved) && first.token != &number_token_ &&
                    !(first.token->flags & SymReserved) && !macro_definition_line_;
    macro_definition_line_ = false;
    if (labelled) {
        // A name alone on an indented line, without ":", is a label by the
        // language's rule, but almost always a misspelt operation.
        if (token_index_ == 1 && (source_.line[0] == ' ' || source_.line[0] == '\t')) ReportWarning(kWarnNameAlone, first.token->name);
        DefineLabel(first.token, first.flags);
        first.value = first.token->value;
        first.flags = first.token->flags;
        if (!(first.flags & SymExternal))
            RecordXref(first.token, static_cast<uint32_t>(first.value), first.flags, true);
    }
    xref_use_ = false;
    if (pass_two_) {
        listing_.ListLine(ListedStatement());
        hex_.Collect(static_cast<uint16_t>(location_->value), code_);
    }
    conditions_.EndStatement();
    listing_.EndStatement();
    label_flags_ = location_->flags;
    location_->value = static_cast<int32_t>(static_cast<uint32_t>(location_->value) + code_.size());
    label_value_ = location_->value;
    token_index_ = 0;
    code_.clear();
    page_eject_ = false;
    high_low_reloc_allowed_ = false;
    current_node_ = FirstNode(State::Start);
}

// Gives a statement's label its value and flags, with the redefinition and
// phase checks of the second pass.
void Assembler::DefineLabel(SymbolRecord* label, uint16_t first_flags) {
    // "$" (or "*") as a label, as in "*= $300", would move the location counter
    // out of its segment behind the segments' backs; it stays where it is, and
    // the second pass reports the redefinition.
    if (label == location_) {
        if (pass_two_) ReportError(kErrRedefined);
        return;
    }
    int32_t v = label_value_;
    uint16_t lf = label_flags_;
    if (!pass_two_ || (first_flags & SymUndefined)) {
        label->value = v;
    } else if (first_flags & SymFixed) {
        ReportError(kErrRedefined);
    } else if (!(lf & SymFixed)) {
        label->value = v;
    } else if (v != label->value) {
        ReportError(kErrPhase);
    }
    uint16_t flags = static_cast<uint16_t>((first_flags & 0x0134) | lf);
    if (pass_two_) {
        flags |= SymPass2;
    } else {
        flags &= static_cast<uint16_t>(~SymFixed);
    }
    label->flags = flags;
}

// Accepts a user symbol or "$".
Outcome Assembler::MatchName(int32_t) {
    return (current_token_->flags & SymReserved) || current_token_ == &number_token_ ? Outcome::Decline : Outcome::Accept;
}

// Accepts the given token, or any token with none given.
Outcome Assembler::MatchToken(int32_t token) {
    if (token == 0) return Outcome::Accept;
    return IsToken(current_token_, TokenOf(token)) ? Outcome::Accept : Outcome::Decline;
}

// Accepts the given token; when another is current, reports it missing,
// inserts it and sets the current token aside for the next step.
Outcome Assembler::ExpectToken(int32_t token) {
    if (IsToken(current_token_, TokenOf(token))) return Outcome::Accept;
    SymbolRecord* expected = symbols_.Reserved(TokenOf(token));
    ReportError(kErrMissingInserted, expected->name);
    const StackEntry& here = Entry(token_index_);
    PushBack(current_token_, here.value, here.flags);
    MakeCurrent(expected);
    StoreEntry(token_index_, EntryOf(expected));
    return Outcome::Accept;
}

// Moves on to the successor's state with the same token (when the token fits).
Outcome Assembler::Skip(int32_t token) {
    return token == 0 || IsToken(current_token_, TokenOf(token)) ? Outcome::GoOn : Outcome::Decline;
}

// Enters a sub-network: a call marker goes below the current token.
Outcome Assembler::CallNet(int32_t) {
    StoreEntry(token_index_ + 1, Entry(token_index_));
    stack_[token_index_] = StackEntry{nullptr, SymReserved | SymFixed, current_node_};
    ++token_index_;
    return Outcome::GoOn;
}

// Leaves a sub-network: its result takes the call marker's place and the
// walk goes on after the CallNet node.
Outcome Assembler::ReturnNet(int32_t) {
    size_t m = token_index_;
    while (m > 0) {
        --m;
        if (stack_[m].token == nullptr) {
            int32_t caller = stack_[m].value;
            const StackEntry& result = stack_[token_index_];
            stack_[m] = StackEntry{current_token_, result.flags, result.value};
            token_index_ = m;
            jump_ = static_cast<uint16_t>(caller + 1);
            return Outcome::Jump;
        }
    }
    jump_ = FirstNode(State::Start);
    return Outcome::Jump;
}

// Reports a descriptor's error, then moves on to the successor's state.
Outcome Assembler::ErrorNode(int32_t d) {
    ReportDescriptorError(static_cast<Descriptor>(d));
    return Outcome::GoOn;
}

// Marks the names of the statement as cross-reference uses from here on.
Outcome Assembler::MatchAndMarkUse(int32_t token) {
    xref_use_ = token == 0 || IsToken(current_token_, TokenOf(token));
    if (token != 0) return xref_use_ ? Outcome::Accept : Outcome::Decline;
    return Outcome::GoOn;
}

// Opens (modes 0 and 1) or closes (modes 2 and 4) a quoted string.
Outcome Assembler::StringDelimiter(int32_t mode) {
    SymbolRecord* t = current_token_;
    bool quote = IsToken(t, ReservedId::Quote) ||
                 IsToken(t, ReservedId::DoubleQuote);
    if (mode == kStringOpen || mode == kStringOpenString) {
        if (!quote) return Outcome::Decline;
        char q = t->name[0];
        if (mode == kStringOpenString) {
            int c0 = source_.PeekChar(0), c1 = source_.PeekChar(1), c2 = source_.PeekChar(2);
            bool one_char = c0 >= 0 && c0 != q && c0 != '\n' && c1 == q;
            bool ends_item = c2 == ',' || c2 == ' ' || c2 == '\t' || c2 == '\r' || c2 == ';' || c2 == '\n';
            if (one_char && !ends_item) return Outcome::Decline;
        }
        open_quote_ = t;
        lexer_.quote_char = q;
        return Outcome::Accept;
    }
    if (!quote) {
        ReportError(kErrMissingInserted, open_quote_ ? std::string_view(open_quote_->name) : "'");
        if (IsToken(t, ReservedId::Newline)) {
            PushBack(t, 0, t->flags);
            current_token_ = open_quote_;
        } else {
            source_.UngetChar(Entry(token_index_).value);
        }
    }
    lexer_.quote_char = 0;
    size_t k = token_index_ > 0 ? token_index_ - 1 : 0;
    int32_t last = 0;
    if (stack_[k].flags & SymReserved) {
        if (mode == kStringClose) ReportError(kErrEmptyString);
    } else {
        last = stack_[k].value;
        while (k > 0 && !(stack_[k].flags & SymReserved)) --k;
    }
    token_index_ = k;
    number_token_.value = last;
    number_token_.flags = SymFixed;
    stack_[k] = StackEntry{&number_token_, SymFixed, last};
    MakeCurrent(&number_token_);
    return Outcome::Accept;
}

// Collects string characters into a text buffer (started by a non-null argument).
Outcome Assembler::CollectString(int32_t buffer) {
    if (buffer != static_cast<int32_t>(TextBuffer::None)) {
        switch (static_cast<TextBuffer>(buffer)) {
        case TextBuffer::Title: collect_target_ = &listing_.Title(); break;
        case TextBuffer::Subtitle: collect_target_ = &listing_.Subtitle(); break;
        case TextBuffer::Module: collect_target_ = &module_name_; break;
        default: collect_target_ = &include_name_; break;
        }
        collect_target_->clear();
        collect_limit_ = static_cast<TextBuffer>(buffer) == TextBuffer::Module ? 16 : 131;
    }
    if (current_token_ != &number_token_) return Outcome::Decline;
    if (collect_target_ && collect_target_->size() < collect_limit_)
        collect_target_->push_back(static_cast<char>(Entry(token_index_).value));
    return Outcome::Accept;
}

}  // namespace tvx
