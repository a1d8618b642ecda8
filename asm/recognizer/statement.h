// What a routine of the syntax network works on: the recognizer's engine and
// the run's parts. The engine's walk (Recognize) calls each node's routine
// with it; the routines are plain functions, grouped by file in the
// namespaces of routines.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "asm/recognizer/recognizer.h"
#include "asm/recognizer/syntax_network.h"

namespace tvx {

struct Assembler;

struct Statement {
    Recognizer& engine;  // the token stack, the walk and the statement's fields
    Assembler& run;      // the parts the routines use
};

// One step of the engine for one token.
void Recognize(Statement& s, SymbolRecord* token);
// Ends a statement: defines its label, lists it, passes its bytes on and advances the location counter.
void EndStatement(Statement& s);

// The nodes that take the walk's two checked short ways. Each stands for rows
// of the network that it checks when the walk starts, and stays off when they
// no longer match, so a test holds them on.
struct ShortWays {
    size_t expression_ends = 0;      // ExprAfter's first rows, ended in one step after a single value
    size_t value_calls = 0;          // calls of an expression net that take a single value at once
    size_t operand_value_calls = 0;  // of those, the calls of OperandExpressionNet
};
ShortWays CountShortWays();

}  // namespace tvx
