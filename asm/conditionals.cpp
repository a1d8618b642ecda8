// Conditional assembly: the IF, IFDEF, IFNDEF, ELSE and ENDIF routines of the
// statement network. The condition stack of each source level is if_stack_,
// saved and restored by INCLUDE frames.
//
// Until the conditional directives are completed, their keywords decline and
// fall through to the operation field (error 5); the skipping routine is
// complete, since it only acts while Assembling is false.
#include "asm/assembler.h"

namespace tvx {

// IF, IFDEF, IFNDEF keyword (argument: which keyword).
int Assembler::IfKeyword(int32_t) { return 1; }

// ELSE.
int Assembler::ElseKeyword(int32_t) { return 1; }

// ENDIF.
int Assembler::EndifKeyword(int32_t) { return 1; }

// A line of a skipped region: the rest of the line is discarded.
int Assembler::SkipFalseLine(int32_t) {
    if (assembling_) return 1;
    SkipLine();
    return 0;
}

// IF NUL: whether the rest of the line is empty.
int Assembler::IfNul(int32_t) { return 1; }

// IF expression.
int Assembler::IfCondition(int32_t) { return 1; }

// IFDEF name.
int Assembler::IfdefCondition(int32_t) { return 1; }

// IFNDEF name.
int Assembler::IfndefCondition(int32_t) { return 1; }

// Drops every open condition level of the current source level.
void Assembler::ClearConditions() { if_stack_.clear(); }

}  // namespace tvx
