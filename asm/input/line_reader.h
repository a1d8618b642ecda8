// The line reader: the next line of the source comes from the innermost macro
// expansion, else from the current file or the store. The expansions' start
// and end, which the macro routines make too, and the end of a file.
#pragma once

#include <cstdint>
#include <string_view>

#include "asm/input/lexer.h"

namespace tvx {

struct Assembler;
struct SymbolRecord;

// Reads the next line, from a macro expansion or the source: 0, or -1 at the end of the current file.
int ReadLine(Assembler& run);
// The current file has ended: true when it was the main file, otherwise the
// including file becomes current again.
bool EndOfFile(Assembler& run);

// Starts an expansion of a macro.
void PushExpansion(Assembler& run, const SymbolRecord* macro);
// Ends the innermost expansion: a normal end repeats it while its count lasts, a forced one ends it.
void EndExpansion(Assembler& run, bool forced);
// Closes a definition still open at the end of a source file, silently.
void CloseOpenDefinition(Assembler& run);
// Sets DefinitionDepth; while it is not 0 the lexer reads whole words.
void SetDefinitionDepth(Assembler& run, uint16_t depth);

// What the lexer asks of the run, for one token loop: the next line, the
// record of a new name and the report of its errors. It is no part of the
// run's context; the token loop makes it and hands it to the lexer.
class RunLexerHost final : public LexerHost {
public:
    explicit RunLexerHost(Assembler& run) : run_(run) {}
    int ReadLine() override;
    SymbolRecord* CreateSymbol(std::string_view text) override;
    void ReportError(unsigned number, std::string_view argument = {}) override;
    bool SecondPass() const override;

private:
    Assembler& run_;
};

}  // namespace tvx
