// Macros: the MACRO/REPT definition and call routines of the statement
// network and the expansion hooks of the line reader.
//
// Until macros are completed, every routine declines (a MACRO line then
// fails in the operation field), no expansion is ever active, and there is
// no open definition to close at the end of a file.
#include "asm/assembler.h"

namespace tvx {

// A macro name as the label of a MACRO or REPT line.
int Assembler::MacroNameLabel(int32_t) { return 1; }

// MACRO or REPT after a label.
int Assembler::DefineMacro(int32_t) { return 1; }

// ENDM.
int Assembler::EndMacro(int32_t) { return 1; }

// Any line while a definition is being read.
int Assembler::StoreBodyLine(int32_t) { return 1; }

// A statement that calls a MACRO.
int Assembler::CallMacro(int32_t) { return 1; }

// A statement that calls a REPT block.
int Assembler::CallRepeat(int32_t) { return 1; }

// The repeat count of a REPT call.
int Assembler::RepeatCount(int32_t) { return 1; }

// LOCAL.
int Assembler::DeclareLocal(int32_t) { return 1; }

// EXITM.
int Assembler::ExitMacro(int32_t) { return 1; }

// Writes the next line of the innermost expansion into the line buffer; false when none is active.
bool Assembler::NextExpansionLine() { return false; }

// Closes a definition that is still open at the end of a source file.
void Assembler::CloseOpenDefinition() {}

}  // namespace tvx
