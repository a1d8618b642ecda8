// The routines of the syntax network, one namespace per file that holds them.
// Each is Outcome routine(Statement&, int32_t argument), called by the walk
// with the node's argument (see Routine in syntax_network.h).
#pragma once

#include <cstdint>

#include "asm/recognizer/directives.h"
#include "asm/recognizer/statement.h"

namespace tvx {

#define TVX_DECLARE_ROUTINE(routine) Outcome routine(Statement& s, int32_t argument);

// Makes a token the current token and the previous token of the lexer (statement.cpp).
void MakeCurrent(Assembler& run, SymbolRecord* t);

// statement.cpp: the shared primitives
namespace statement {
#define TVX_STATEMENT_ROUTINES(X) \
    X(MatchName) X(MatchToken) X(ExpectToken) X(Skip) X(CallNet) X(ReturnNet) X(ErrorNode) X(MatchAndMarkUse) \
    X(StringDelimiter) X(CollectString)
TVX_STATEMENT_ROUTINES(TVX_DECLARE_ROUTINE)
}  // namespace statement

// expressions.cpp: the expression sub-network
namespace expressions {
#define TVX_EXPRESSION_ROUTINES(X) \
    X(AllowRelocHighLow) X(ExprOperandRoutine) X(ExprUnary) X(ExprBinary) X(ExprClose) X(ExprEnd) X(ExprHighLow)
TVX_EXPRESSION_ROUTINES(TVX_DECLARE_ROUTINE)
bool IsBinaryOperator(const StackEntry& e);
bool IsUnaryOperator(const StackEntry& e);
bool IsOperator(const StackEntry& e);
// Gives the NumberToken record the value and flags of a non-external result.
void SyncNumberToken(Statement& s, const StackEntry& e);
// An operator applied to its operands: the result (its token the external
// operand's record, or null for the number token) and the errors it finds.
struct OperatorResult {
    StackEntry entry;
    bool relocation_error = false;
    bool divide_by_zero = false;
};
OperatorResult Operate(ReservedId id, bool binary, const StackEntry& left, const StackEntry& right);
}  // namespace expressions

// instructions.cpp: the 65C02 operand grammars
namespace instructions {
#define TVX_INSTRUCTION_ROUTINES(X)                                                                            \
    X(SelectInstruction) X(ModifyOnToken) X(ExpectModify) X(MatchIndex) X(SaveOperand) X(EmitInstruction)      \
    X(RequireZeroPage) X(EmitImmediate) X(Accumulator) X(BranchTarget) X(BitNumber) X(ZeroPageAddress)
TVX_INSTRUCTION_ROUTINES(TVX_DECLARE_ROUTINE)
// The forced zero-page check: HIGH, LOW or external, or absolute in 0..255.
bool PassesForcedZeroPage(const StackEntry& e);
// Whether a value is a bit number 0..7 (BBR, BBS, RMB, SMB).
bool IsBitNumber(const StackEntry& e);
}  // namespace instructions

// directives.cpp: the routines listed in directives.h
namespace directives {
TVX_DIRECTIVE_ROUTINES(TVX_DECLARE_ROUTINE)
}  // namespace directives

// conditionals.cpp: IF, IFDEF, IFNDEF, ELSE, ENDIF and the skipped lines
namespace conditionals {
#define TVX_CONDITIONAL_ROUTINES(X) \
    X(IfKeyword) X(ElseKeyword) X(EndifKeyword) X(SkipFalseLine) X(IfNul) X(IfCondition) X(IfdefCondition) X(IfndefCondition)
TVX_CONDITIONAL_ROUTINES(TVX_DECLARE_ROUTINE)
}  // namespace conditionals

// macros.cpp: definitions, calls, LOCAL and EXITM
namespace macros {
#define TVX_MACRO_ROUTINES(X)                                                                              \
    X(MacroNameLabel) X(DefineMacro) X(EndMacro) X(StoreBodyLine) X(CallMacro) X(CallRepeat) X(RepeatCount) \
    X(DeclareLocal) X(ExitMacro)
TVX_MACRO_ROUTINES(TVX_DECLARE_ROUTINE)
}  // namespace macros

#undef TVX_DECLARE_ROUTINE

}  // namespace tvx
