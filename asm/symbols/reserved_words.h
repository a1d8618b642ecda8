// The records every run puts in the symbol table before the first line:
// operators, punctuation, directives, the 70 mnemonics and the registers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "asm/recognizer/directives.h"

namespace tvx {

// The reserved words besides the directives (directives.h) and the mnemonics,
// as X(identity, text, value, precedence): the operators, the punctuation, the
// operand keywords and the newline, then the registers. An operator's
// precedence is its rank in binding, 2 binding tightest; 0 is no operator (the
// parentheses are no operators: they group). The newline's value is the
// character PRINTX writes for it.
#define TVX_OPERATOR_WORDS(X)     \
    X(OpenParen, "(", 0, 0)       \
    X(Multiply, "*", 0, 2)        \
    X(Divide, "/", 0, 2)          \
    X(Modulo, "%", 0, 2)          \
    X(ShiftLeft, "<<", 0, 2)      \
    X(ShiftRight, ">>", 0, 2)     \
    X(Plus, "+", 0, 3)            \
    X(Minus, "-", 0, 3)           \
    X(UnaryPlus, "+", 0, 3)       \
    X(UnaryMinus, "-", 0, 3)      \
    X(Equal, "==", 0, 4)          \
    X(NotEqual, "!=", 0, 4)       \
    X(GreaterEqual, ">=", 0, 4)   \
    X(LessEqual, "<=", 0, 4)      \
    X(Greater, ">", 0, 4)         \
    X(Less, "<", 0, 4)            \
    X(Not, "!", 0, 5)             \
    X(And, "&", 0, 6)             \
    X(Or, "|", 0, 7)              \
    X(Xor, "^", 0, 7)             \
    X(CloseParen, ")", 0, 0)      \
    X(DoubleQuote, "\"", 0, 0)    \
    X(Quote, "'", 0, 0)           \
    X(Comma, ",", 0, 0)           \
    X(Colon, ":", 0, 0)           \
    X(Hash, "#", 0, 0)            \
    X(Backslash, "\\", 0, 0)      \
    X(Dot, ".", 0, 0)             \
    X(LeftBracket, "[", 0, 0)     \
    X(RightBracket, "]", 0, 0)    \
    X(NUL, "NUL", 0, 0)           \
    X(HIGH, "HIGH", 0, 0)         \
    X(LOW, "LOW", 0, 0)           \
    X(Newline, "\n", 10, 0)
#define TVX_REGISTER_WORDS(X)     \
    X(RegisterA, "A", 0xFFFF, 0)  \
    X(RegisterX, "X", 0xFF10, 0)  \
    X(RegisterY, "Y", 0xFF10, 0)

// Identity of a reserved record, so that routines can name the token they want.
enum class ReservedId : uint8_t {
    None,  // a user symbol or macro name
    NumberToken,
    LocationCounter,  // "$"
#define TVX_WORD_ID(id, ...) id,
    TVX_OPERATOR_WORDS(TVX_WORD_ID)
    TVX_DIRECTIVE_WORDS(TVX_WORD_ID)
    TVX_REGISTER_WORDS(TVX_WORD_ID)
#undef TVX_WORD_ID
    Mnemonic,  // any of the 70 instruction words but STA
    STA,
    Count
};

// One reserved record: its name, identity, value field and precedence.
struct ReservedWord {
    std::string_view name;
    ReservedId id;
    uint32_t value;
    uint8_t precedence;
};

// Every reserved record in the order it enters the hash chains (the binary
// "+" and "-" before their unary twins, so a lookup finds the binary ones).
std::span<const ReservedWord> ReservedWords();

// The instruction groups: the mnemonics of a group share one operand grammar
// of the syntax network. STA's word says Arithmetic; the network takes STA by
// its identity into a grammar of its own (Store).
enum class InstructionGroup : uint8_t {
    Store,             // STA
    Implied,           // no operand
    Relative,          // branches
    Arithmetic,        // ADC AND CMP EOR LDA ORA SBC: every addressing mode
    ShiftIncrement,    // ASL DEC INC LSR ROL ROR
    LoadIndexBitTest,  // BIT LDX LDY
    CompareIndex,      // CPX CPY
    TestBits,          // TRB TSB
    BranchOnBit,       // BBR BBS: bit number, zero page, target
    MemoryBit,         // RMB SMB: bit number, zero page
    StoreIndex,        // STX STY
    Jump,              // JMP
    JumpSubroutine,    // JSR
    StoreZero,         // STZ
    Count              // the number of groups
};
inline constexpr size_t kInstructionGroups = static_cast<size_t>(InstructionGroup::Count);

// One mnemonic with its 32-bit instruction word.
struct Mnemonic {
    std::string_view name;
    uint32_t word;
};

// The 70 mnemonics of the W65C02S with their instruction words.
std::span<const Mnemonic> Mnemonics();

// Fields of an instruction word.
constexpr uint8_t BaseOpcode(uint32_t word) { return static_cast<uint8_t>(word & 0xFF); }
constexpr uint8_t SecondOpcode(uint32_t word) { return static_cast<uint8_t>((word >> 8) & 0xFF); }
constexpr InstructionGroup GroupOf(uint32_t word) { return static_cast<InstructionGroup>((word >> 16) & 0x0F); }
constexpr bool IndexesWithY(uint32_t word) { return (word >> 23) & 1; }

}  // namespace tvx
