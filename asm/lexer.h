// What the lexer keeps from one token to the next. The scanning itself is in
// lexer.cpp: it reads the recognizer's state (the number token, the location
// counter, whether lines are assembled), so its routines are the Assembler's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "asm/symbol_table.h"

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

}  // namespace tvx
