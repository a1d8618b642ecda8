// Conditional assembly: the IF, IFDEF, IFNDEF, ELSE and ENDIF routines of the
// statement network. They work on the next line's state, so that their own
// line is treated with the state it began with. The state and the condition
// levels are conditions_ (conditions.h).
#include "asm/assembler.h"

namespace tvx {
namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// IF, IFDEF, IFNDEF keyword (argument: which keyword). In a skipped region the
// new level records that its enclosing region is skipped, and the line is skipped.
Outcome Assembler::IfKeyword(int32_t keyword) {
    if (!IsToken(current_token_, TokenOf(keyword))) return Outcome::Decline;
    if (conditions_.Assembling()) return Outcome::Accept;
    conditions_.Push(false);
    return Outcome::Decline;
}

// ELSE: inverts the state of the top level; when the IF part was skipped the
// line is recognised again in the assembled state, so a label on it is defined.
Outcome Assembler::ElseKeyword(int32_t) {
    if (!IsToken(current_token_, ReservedId::ELSE)) return Outcome::Decline;
    if (!conditions_.AnyOpen()) {
        ReportError(kErrElseEndif);
        return Outcome::Accept;
    }
    if (!conditions_.EnclosingAssembled()) return Outcome::Decline;  // the whole construct lies in a skipped region
    if (conditions_.Assembling()) {
        conditions_.SetAssemblingNext(!conditions_.AssemblingNext());
        return Outcome::Accept;
    }
    conditions_.SetAssembling(true);
    restart_line_ = true;
    return Outcome::Accept;
}

// ENDIF: the enclosing state comes back; when it is assembled and this line
// is not, the line is recognised again in the assembled state first.
Outcome Assembler::EndifKeyword(int32_t) {
    if (!IsToken(current_token_, ReservedId::ENDIF)) return Outcome::Decline;
    if (!conditions_.AnyOpen()) {
        ReportError(kErrElseEndif);
        return conditions_.AssemblingNext() ? Outcome::Accept : Outcome::Decline;
    }
    conditions_.SetAssemblingNext(conditions_.EnclosingAssembled());
    if (conditions_.AssemblingNext() && !conditions_.Assembling()) {
        conditions_.SetAssembling(true);
        restart_line_ = true;
        return Outcome::Accept;
    }
    conditions_.Pop();
    return conditions_.AssemblingNext() ? Outcome::Accept : Outcome::Decline;
}

// A line of a skipped region: the rest of the line is discarded.
Outcome Assembler::SkipFalseLine(int32_t) {
    if (conditions_.Assembling()) return Outcome::Decline;  // Recognize makes this test before calling: keep them alike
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
    conditions_.Push(c < 0 || c == '\n' || c == ';');
    source_.SkipLine();
    return Outcome::Accept;
}

// IF expression: true when the value is not zero. Without a value the block
// is assembled and the operand is reported missing (error 6).
Outcome Assembler::IfCondition(int32_t) {
    const StackEntry& e = stack_[token_index_];
    if (!IsValue(e)) {
        conditions_.Push(true);
        return Outcome::Decline;
    }
    conditions_.Push(e.value != 0);
    return Outcome::Accept;
}

// IFDEF name: true when the name is not undefined (reserved words, macro
// names and externals count as defined). Without a name the block is
// assembled and the operand is reported missing.
Outcome Assembler::IfdefCondition(int32_t) {
    if (IsToken(current_token_, ReservedId::Newline)) {
        conditions_.Push(true);
        return Outcome::Decline;
    }
    conditions_.Push(!(Entry(token_index_).flags & SymUndefined));
    return Outcome::Accept;
}

// IFNDEF name: true when the name is undefined.
Outcome Assembler::IfndefCondition(int32_t) {
    if (IsToken(current_token_, ReservedId::Newline)) {
        conditions_.Push(true);
        return Outcome::Decline;
    }
    conditions_.Push((Entry(token_index_).flags & SymUndefined) != 0);
    return Outcome::Accept;
}

}  // namespace tvx
