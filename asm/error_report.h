// Where the run's errors go. An error of the second pass waits among the
// current line's pending errors (LineErrors) until the line is listed, its
// caret at the lexer's current token or at a column the line scanner read; a
// warning of the second pass is printed on standard error at once while -w is
// on; a fatal error prints its line and ends the run.
#pragma once

#include <cstddef>
#include <string_view>

#include "asm/error_tables.h"
#include "asm/input/lexer.h"

namespace host {
class Console;
}

namespace tvx {

struct Assembler;
class LineErrors;

class ErrorReport {
public:
    ErrorReport(LineErrors& lines, const Lexer& lexer, host::Console& console)
        : lines_(lines), lexer_(lexer), console_(console) {}

    // The first pass reports nothing: its lines are read again. From the
    // second pass on errors are recorded, and warnings printed when wanted.
    void StartSecondPass(bool warnings) {
        recording_ = true;
        warnings_ = warnings;
    }

    // An error with its caret at the current token.
    void Error(unsigned number, std::string_view argument = {}) {
        if (recording_) Record(number, argument, lexer_.TokenColumn());
    }
    // An error with its caret at a column of the line (a character the lexer did not read).
    void ErrorAt(unsigned number, size_t column, std::string_view argument = {}) {
        if (recording_) Record(number, argument, column);
    }
    // A warning about the current line. Nothing else of the run changes: no
    // output byte, no count, no status.
    void Warning(unsigned number, std::string_view argument = {}) {
        if (recording_ && warnings_) PrintWarning(number, argument);
    }
    // Prints the fatal error with its caret at the current token and ends the run with status 255.
    [[noreturn]] void Fatal(unsigned number) const;

private:
    void Record(unsigned number, std::string_view argument, size_t column);
    void PrintWarning(unsigned number, std::string_view argument);

    LineErrors& lines_;
    const Lexer& lexer_;
    host::Console& console_;
    bool recording_ = false;
    bool warnings_ = false;
};

// Reports a syntax-error descriptor's error and emits its filler bytes (or
// discards the statement's bytes).
void ReportDescriptorError(Assembler& run, Descriptor d);

}  // namespace tvx
