// The records every run puts in the symbol table before the first line:
// operators, punctuation, directives, the 70 mnemonics and the registers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tvx {

// Identity of a reserved record, so that routines can name the token they want.
enum class ReservedId : uint8_t {
    None,  // a user symbol or macro name
    NumberToken,
    LocationCounter,  // "$"
    Newline,
    OpenParen, Multiply, Divide, Modulo, ShiftLeft, ShiftRight,
    Plus, Minus, UnaryPlus, UnaryMinus,
    Equal, NotEqual, GreaterEqual, LessEqual, Greater, Less,
    Not, And, Or, Xor, CloseParen,
    DoubleQuote, Quote, Comma, Colon, Hash, Backslash, Dot, LeftBracket, RightBracket,
    NUL, HIGH, LOW,
    Set,  // "="
    ASEG, CSEG, DB, DS, DSEG, DW, ELSE, END, ENDIF, ENDM, EQU, EXITM, EXTRN, IF, IFDEF,
    IFNDEF, INCLUDE, LIST, LOCAL, LMAC, MACRO, ORG, PAGE, PRINTX, PUBLIC, RADIX, REPT,
    TITLE, XLIST, XMAC,
    Mnemonic,  // any of the 70 instruction words but STA
    STA,
    RegisterA, RegisterX, RegisterY,
    Count
};

// One reserved record: its name, identity and value field.
struct ReservedWord {
    std::string_view name;
    ReservedId id;
    uint32_t value;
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
};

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
