// Error reporting from the recognizer: the current token gives the caret.
#include <string>

#include "asm/context.h"

namespace tvx {
// Records an error of the current line with its caret at the current token (second pass only).
void Assembler::ReportError(unsigned number, std::string_view argument) {
    if (pass_two_) errors_.Record(number, argument, lexer_.TokenColumn());
}

// Records an error with its caret at a column of the line: a character that
// the line scanner read, not the lexer.
void Assembler::ReportErrorAt(unsigned number, size_t column, std::string_view argument) {
    if (pass_two_) errors_.Record(number, argument, column);
}

// Reports a descriptor's error and emits its filler bytes (or discards the statement's bytes).
void Assembler::ReportDescriptorError(Descriptor d) {
    const ErrorDescriptor& desc = DescriptorOf(d);
    ReportError(desc.number, desc.expectation);
    if (desc.filler < 0) {
        engine_.code.clear();
        return;
    }
    for (int i = 0; i < desc.filler; ++i) EmitByte(0, 0, nullptr);
}

// Prints a warning about the current line on standard error at once (second
// pass only, while -w is on). Nothing else of the run changes: no output
// byte, no count, no status.
void Assembler::ReportWarning(unsigned number, std::string_view argument) {
    if (pass_two_ && opts_.warnings) console_.Err(errors_.WarningLine(number, argument));
}

// Prints the fatal error on standard error and ends the run with status 255.
void Assembler::FatalError(unsigned number) { errors_.Fatal(number, lexer_.TokenColumn()); }

}  // namespace tvx
