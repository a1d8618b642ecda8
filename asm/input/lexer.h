// The lexer: turns the characters of the current line into tokens, each a
// reference to a SymbolRecord. It owns what it keeps from one token to the
// next and the number token, the one record that carries each number and
// each string character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "asm/input/source_input.h"
#include "asm/symbols/symbol_table.h"

namespace tvx {

struct LexerState {
    size_t token_start = 0;  // where the current token starts in the line
    // A token set aside to be delivered next, with the value and flags it carried.
    struct PushedBack {
        SymbolRecord* token = nullptr;
        int32_t value = 0;
        uint16_t flags = 0;
    } pushback;
    SymbolRecord* previous_token = nullptr;  // chooses between the unary and binary operators
    char quote_char = 0;                     // inside a string: its delimiter
    unsigned default_radix = 10;             // RADIX
    bool collecting_macro = false;           // a definition is read: a name runs to the next blank

    // The state the first line of the second pass finds (a definition's end
    // has already turned the collecting off).
    void StartSecondPass() {
        default_radix = 10;
        previous_token = nullptr;
        pushback = {};
        quote_char = 0;
    }
};

// What the lexer asks of the run: the next line (from an expansion, a file or
// the store), a new user symbol, and the report of an error at the token.
class LexerHost {
public:
    // Reads the next line into the source: 0, or -1 at the end of the current file.
    virtual int ReadLine() = 0;
    // The record of a name met for the first time.
    virtual SymbolRecord* CreateSymbol(std::string_view text) = 0;
    // Reports an error at the current token (the second pass only).
    virtual void ReportError(unsigned number, std::string_view argument = {}) = 0;
    virtual bool SecondPass() const = 0;

protected:
    ~LexerHost() = default;
};

// What the lexer reads from: the current line, the symbol table, and the run
// that reads the next line, makes a new name's record and reports errors.
struct LexerInput {
    SourceInput& source;
    SymbolTable& symbols;
    LexerHost& host;
};

class Lexer {
public:
    // The next token of the current file, or null at its end.
    SymbolRecord* NextToken(const LexerInput& in);
    // Sets a token aside, with the value it carried, to be delivered next.
    void PushBack(SymbolRecord* token, int32_t value, uint16_t flags) { state_.pushback = {token, value, flags}; }
    // Whether a token is set aside to be delivered next.
    bool HasPushBack() const { return state_.pushback.token != nullptr; }
    // The token the unary-or-binary rule looks back at (a routine may replace the current token).
    void SetPrevious(SymbolRecord* token) { state_.previous_token = token; }

    // RADIX: the default radix of numbers.
    unsigned Radix() const { return state_.default_radix; }
    void SetRadix(unsigned radix) { state_.default_radix = radix; }
    // Inside a string every character is a number token until the delimiter.
    void OpenString(char delimiter) { state_.quote_char = delimiter; }
    void CloseString() { state_.quote_char = 0; }
    // While a definition is read, a name runs to the next blank.
    void SetCollectingMacro(bool on) { state_.collecting_macro = on; }
    bool CollectingMacro() const { return state_.collecting_macro; }
    // Where the current token starts in the line: the caret column of its errors.
    size_t TokenColumn() const { return state_.token_start; }

    // The one record of every number and string character.
    SymbolRecord& NumberToken() { return number_token_; }
    const SymbolRecord& NumberToken() const { return number_token_; }
    // "$", the location counter's record, which "$" and a prefix "*" yield.
    void SetLocation(SymbolRecord* location) { location_ = location; }

    // The state the first line of the second pass finds.
    void StartSecondPass() { state_.StartSecondPass(); }

private:
    // The next character of the current line, reading a new line after a newline; -1 at the end of the file.
    static int NextChar(const LexerInput& in) {
        if (in.source.AtLineEnd() && in.host.ReadLine() < 0) return -1;
        return in.source.TakeChar();
    }
    // Whether a token here stands where an operand starts (no token before it, or a reserved word or operator).
    bool PrefixPlace() const { return !state_.previous_token || (state_.previous_token->flags & SymReserved); }
    SymbolRecord* ScanName(const LexerInput& in, size_t pos, int first);
    SymbolRecord* ScanNumber(const LexerInput& in, size_t pos, int first);
    SymbolRecord* ScanOperator(const LexerInput& in, int first);
    SymbolRecord* ScanDottedDirective(const LexerInput& in);
    SymbolRecord* ApplyContext(const LexerInput& in, SymbolRecord* t);

    LexerState state_;
    SymbolRecord number_token_;
    SymbolRecord* location_ = nullptr;
};

}  // namespace tvx
