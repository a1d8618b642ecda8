// The direct path: the common statement forms (a label, an instruction with
// its addressing mode, DB and DW item lists, EQU, "=" and ORG, with operands
// of one value, a sum or difference of values, HIGH or LOW) read token by
// token without the walk, then carried out by the network's own routines in
// the order the walk would call them. Any other statement, and any token the
// path is unsure of, goes to the walk with the tokens read so far, so that
// the network sees what it would have seen (the network is the reference).
#pragma once

#include <memory>

#include "asm/input/lexer.h"
#include "asm/recognizer/statement.h"

namespace tvx {

// Whether the walk's rows at a statement's start are those the direct path
// stands for (checked once; the path stays off when they are not).
bool DirectPathRowsHold();

class DirectReader;

// The direct path of one pass of the token loop.
class DirectPath {
public:
    DirectPath(Statement& s, const LexerInput& in);
    ~DirectPath();
    DirectPath(const DirectPath&) = delete;
    DirectPath& operator=(const DirectPath&) = delete;

    // Takes the statement whose first token has just been read: whole, or by
    // handing its tokens to the walk. False when the file ended before the
    // statement did (the tokens went to the walk).
    bool Take(SymbolRecord* first);

private:
    std::unique_ptr<DirectReader> reader_;
};

}  // namespace tvx
