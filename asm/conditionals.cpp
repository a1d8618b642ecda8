// Conditional assembly: the IF, IFDEF, IFNDEF, ELSE and ENDIF routines of the
// statement network. They work on AssemblingNext, so that their own line is
// treated with the state it began with. The condition stack of each source
// level is if_stack_; INCLUDE frames and expansion frames save and restore it.
#include "asm/assembler.h"

namespace tvx {
namespace {

// Budget charged for one condition level: the enclosing state and a link.
constexpr uint64_t kIfLevelCost = sizeof(void*) + sizeof(uint64_t);

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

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
int Assembler::IfKeyword(int32_t keyword) {
    if (!IsToken(current_token_, keyword)) return 1;
    if (assembling_) return 0;
    PushCondition(false);
    return 1;
}

// ELSE: inverts the state of the top level; when the IF part was skipped the
// line is recognised again in the assembled state, so a label on it is defined.
int Assembler::ElseKeyword(int32_t) {
    if (!IsToken(current_token_, static_cast<int32_t>(ReservedId::ELSE))) return 1;
    if (if_stack_.empty()) {
        ReportError(kErrElseEndif);
        return 0;
    }
    if (!if_stack_.back()) return 1;  // the whole construct lies in a skipped region
    if (assembling_) {
        assembling_next_ = !assembling_next_;
        return 0;
    }
    assembling_ = true;
    restart_line_ = true;
    return 0;
}

// ENDIF: the enclosing state comes back; when it is assembled and this line
// is not, the line is recognised again in the assembled state first.
int Assembler::EndifKeyword(int32_t) {
    if (!IsToken(current_token_, static_cast<int32_t>(ReservedId::ENDIF))) return 1;
    if (if_stack_.empty()) {
        ReportError(kErrElseEndif);
        return assembling_next_ ? 0 : 1;
    }
    assembling_next_ = if_stack_.back() != 0;
    if (assembling_next_ && !assembling_) {
        assembling_ = true;
        restart_line_ = true;
        return 0;
    }
    PopCondition();
    return assembling_next_ ? 0 : 1;
}

// A line of a skipped region: the rest of the line is discarded.
int Assembler::SkipFalseLine(int32_t) {
    if (assembling_) return 1;
    source_.SkipLine();
    return 0;
}

// IF NUL: true when only blanks or a comment follow on the line; the rest of
// the line is discarded.
int Assembler::IfNul(int32_t) {
    if (!IsToken(current_token_, static_cast<int32_t>(ReservedId::NUL))) return 1;
    size_t ahead = 0;
    while (is_blank(source_.PeekChar(ahead))) ++ahead;
    int c = source_.PeekChar(ahead);
    PushCondition(c < 0 || c == '\n' || c == ';');
    source_.SkipLine();
    return 0;
}

// IF expression: true when the value is not zero. Without a value the block
// is assembled and the operand is reported missing (error 6).
int Assembler::IfCondition(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) {
        PushCondition(true);
        return 1;
    }
    PushCondition(e.value != 0);
    return 0;
}

// IFDEF name: true when the name is not undefined (reserved words, macro
// names and externals count as defined). Without a name the block is
// assembled and the operand is reported missing.
int Assembler::IfdefCondition(int32_t) {
    if (IsToken(current_token_, static_cast<int32_t>(ReservedId::Newline))) {
        PushCondition(true);
        return 1;
    }
    PushCondition(!(Entry(token_index_).flags & SymUndefined));
    return 0;
}

// IFNDEF name: true when the name is undefined.
int Assembler::IfndefCondition(int32_t) {
    if (IsToken(current_token_, static_cast<int32_t>(ReservedId::Newline))) {
        PushCondition(true);
        return 1;
    }
    PushCondition((Entry(token_index_).flags & SymUndefined) != 0);
    return 0;
}

// Drops every open condition level of the current source level, silently.
void Assembler::ClearConditions() {
    GiveBack(kIfLevelCost * if_stack_.size());
    if_stack_.clear();
}

}  // namespace tvx
