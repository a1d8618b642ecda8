// What a routine of the syntax network works on: the recognizer's engine and
// the run's parts. The engine's walk (Recognize) calls each node's routine
// with it; the routines are plain functions, grouped by file in the
// namespaces of routines.h.
#pragma once

#include <cstdint>

#include "asm/recognizer/recognizer.h"
#include "asm/recognizer/syntax_network.h"

namespace tvx {

class Assembler;

struct Statement {
    Recognizer& engine;  // the token stack, the walk and the statement's fields
    Assembler& run;      // the parts the routines use
};

// One step of the engine for one token.
void Recognize(Statement& s, SymbolRecord* token);
// Ends a statement: defines its label, lists it, passes its bytes on and advances the location counter.
void EndStatement(Statement& s);

}  // namespace tvx
