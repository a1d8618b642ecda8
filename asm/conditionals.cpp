// Conditional assembly: the IF, IFDEF, IFNDEF, ELSE and ENDIF routines of the
// statement network. They work on AssemblingNext, so that their own line is
// treated with the state it began with. The condition stack of each source
// level is if_stack_; INCLUDE frames and expansion frames save and restore it.
#include "asm/assembler.h"

namespace tvx {
namespace {

// Budget charged for one condition level: the enclosing state and a link.
constexpr uint64_t kIfLevelCost = sizeof(void*) + sizeof(uint64_t);

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// Opens a condition level that remembers the current Assembling; the
// following lines are assembled when the condition holds.
void Assembler::PushCondition(bool condition) {
    ChargeHeap(kIfLevelCost, true);
    if_stack_.push_back(assembling_ ? 1 : 0);
    assembling_next_ = condition;
}

// Closes the top condition level.
void Assembler::PopCondition() {
    if (if_stack_.empty()) return;
    if_stack_.pop_back();
    GiveBack(kIfLevelCost);
}

// IF, IFDEF, IFNDEF keyword (argument: which keyword). In a skipped region the
// new level records that its enclosing region is skipped, and the line is skipped.
Outcome Assembler::IfKeyword(int32_t keyword) {
    if (!IsToken(current_token_, TokenOf(keyword))) return Outcome::Decline;
    if (assembling_) return Outcome::Accept;
    PushCondition(false);
    return Outcome::Decline;
}

// ELSE: inverts the state of the top level; when the IF part was skipped the
// line is recognised again in the assembled state, so a label on it is defined.
Outcome Assembler::ElseKeyword(int32_t) {
    if (!IsToken(current_token_, ReservedId::ELSE)) return Outcome::Decline;
    if (if_stack_.empty()) {
        ReportError(kErrElseEndif);
        return Outcome::Accept;
    }
    if (!if_stack_.back()) return Outcome::Decline;  // the whole construct lies in a skipped region
    if (assembling_) {
        assembling_next_ = !assembling_next_;
        return Outcome::Accept;
    }
    assembling_ = true;
    restart_line_ = true;
    return Outcome::Accept;
}

// ENDIF: the enclosing state comes back; when it is assembled and this line
// is not, the line is recognised again in the assembled state first.
Outcome Assembler::EndifKeyword(int32_t) {
    if (!IsToken(current_token_, ReservedId::ENDIF)) return Outcome::Decline;
    if (if_stack_.empty()) {
        ReportError(kErrElseEndif);
        return assembling_next_ ? Outcome::Accept : Outcome::Decline;
    }
    assembling_next_ = if_stack_.back() != 0;
    if (assembling_next_ && !assembling_) {
        assembling_ = true;
        restart_line_ = true;
        return Outcome::Accept;
    }
    PopCondition();
    return assembling_next_ ? Outcome::Accept : Outcome::Decline;
}

// A line of a skipped region: the rest of the line is discarded.
Outcome Assembler::SkipFalseLine(int32_t) {
    if (assembling_) return Outcome::Decline;
    source_.SkipLine();
    return Outcome::Accept;
}

// IF NUL: true when only blanks or a comment follow on the line; the rest of
// the line is discarded.
Outcome Assembler::IfNul(int32_t) {
    if (!IsToken(current_token_, ReservedId::NUL)) return Outcome::Decline;
    size_t ahead = 0;
    while (IsBlank(source_.PeekChar(ahead))) ++ahead;
    int c = source_.PeekChar(ahead);
    PushCondition(c < 0 || c == '\n' || c == ';');
    source_.SkipLine();
    return Outcome::Accept;
}

// IF expression: true when the value is not zero. Without a value the block
// is assembled and the operand is reported missing (error 6).
Outcome Assembler::IfCondition(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) {
        PushCondition(true);
        return Outcome::Decline;
    }
    PushCondition(e.value != 0);
    return Outcome::Accept;
}

// IFDEF name: true when the name is not undefined (reserved words, macro
// names and externals count as defined). Without a name the block is
// assembled and the operand is reported missing.
Outcome Assembler::IfdefCondition(int32_t) {
    if (IsToken(current_token_, ReservedId::Newline)) {
        PushCondition(true);
        return Outcome::Decline;
    }
    PushCondition(!(Entry(token_index_).flags & SymUndefined));
    return Outcome::Accept;
}

// IFNDEF name: true when the name is undefined.
Outcome Assembler::IfndefCondition(int32_t) {
    if (IsToken(current_token_, ReservedId::Newline)) {
        PushCondition(true);
        return Outcome::Decline;
    }
    PushCondition((Entry(token_index_).flags & SymUndefined) != 0);
    return Outcome::Accept;
}

// Drops every open condition level of the current source level, silently.
void Assembler::ClearConditions() {
    GiveBack(kIfLevelCost * if_stack_.size());
    if_stack_.clear();
}

}  // namespace tvx
