// The statement recognizer's syntax network: a constant table of nodes whose
// states are runs of consecutive alternatives, tried in table order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "asm/recognizer/directives.h"
#include "asm/symbols/reserved_words.h"
#include "cpu/opcode_table.h"

namespace tvx {

// Modes of StringDelimiter.
inline constexpr int32_t kStringOpen = 0;
inline constexpr int32_t kStringOpenString = 1;
inline constexpr int32_t kStringClose = 2;
inline constexpr int32_t kStringCloseQuietly = 4;

// Modes of SaveOperand: how an address operand selects zero page.
inline constexpr int32_t kAutoZeroPage = 0;
inline constexpr int32_t kAbsoluteOnly = 1;
inline constexpr int32_t kForcedZeroPage = 2;

// How a token changes the opcode being formed.
enum class ModifyOp : uint8_t { None, Or, Xor, And };

// One change of the opcode being formed: an operation on its bits, the
// operand byte, and the addressing mode it gives.
struct OpcodeEdit {
    ModifyOp op;
    uint8_t value;
    cpu::Mode gives;
};

// The opcode edits of the operand grammars, each named after the addressing
// mode it gives, from the mode the opcode is in when the token arrives.
// kToIndexed gives the indexed form of the address's size by the mnemonic's
// register: zero page,X or ,Y, absolute,X or ,Y (ModeAfterEdit).
inline constexpr OpcodeEdit kToIndexed{ModifyOp::Or, 0x10, cpu::Mode::ZeroPageX};          // zp or abs -> indexed by the mnemonic's register
inline constexpr OpcodeEdit kToAbsoluteX{ModifyOp::Xor, 0x10, cpu::Mode::AbsoluteX};       // group 3 abs -> abs,X
inline constexpr OpcodeEdit kToAbsoluteY{ModifyOp::Xor, 0x14, cpu::Mode::AbsoluteY};       // group 3 abs -> abs,Y
inline constexpr OpcodeEdit kToIndirectX{ModifyOp::And, 0xE1, cpu::Mode::IndirectX};       // group 3 zp -> (zp,X)
inline constexpr OpcodeEdit kToIndirect{ModifyOp::Xor, 0x13, cpu::Mode::ZeroPageIndirect}; // (zp,X) -> (zp)
inline constexpr OpcodeEdit kToIndirectY{ModifyOp::Xor, 0x03, cpu::Mode::IndirectY};       // (zp) -> (zp),Y
inline constexpr OpcodeEdit kToJumpIndirect{ModifyOp::Or, 0x20, cpu::Mode::Indirect};      // JMP abs -> JMP (abs)
inline constexpr OpcodeEdit kToJumpIndirectX{ModifyOp::Or, 0x10, cpu::Mode::AbsoluteIndirectX};  // JMP (abs) -> JMP (abs,X)
inline constexpr OpcodeEdit kToStzAbsoluteX{ModifyOp::Or, 0x12, cpu::Mode::AbsoluteX};     // STZ abs -> STZ abs,X

// The zero-page form of an absolute mode (the mode itself when it has none).
constexpr cpu::Mode ZeroPageForm(cpu::Mode m) {
    switch (m) {
    case cpu::Mode::Absolute: return cpu::Mode::ZeroPage;
    case cpu::Mode::AbsoluteX: return cpu::Mode::ZeroPageX;
    case cpu::Mode::AbsoluteY: return cpu::Mode::ZeroPageY;
    default: return m;
    }
}

// The mode an edit gives from the current one: its own, except kToIndexed's,
// which indexes the current address by the mnemonic's register.
constexpr cpu::Mode ModeAfterEdit(cpu::Mode gives, cpu::Mode current, bool by_y) {
    if (gives != cpu::Mode::ZeroPageX) return gives;
    const bool absolute = current == cpu::Mode::Absolute;
    if (by_y) return absolute ? cpu::Mode::AbsoluteY : cpu::Mode::ZeroPageY;
    return absolute ? cpu::Mode::AbsoluteX : cpu::Mode::ZeroPageX;
}

// Argument of the opcode-modifying routines: the token, the edit it makes and
// the mode the edit gives; with kIndexOfMnemonic the token is the mnemonic's
// index register.
inline constexpr int32_t kIndexOfMnemonic = 1 << 24;
constexpr int32_t ModifyArg(ReservedId token, OpcodeEdit edit) {
    return (static_cast<int32_t>(edit.gives) << 25) | (static_cast<int32_t>(token) << 16) |
           (static_cast<int32_t>(edit.op) << 8) | edit.value;
}
constexpr ReservedId ModifyToken(int32_t arg) { return static_cast<ReservedId>((arg >> 16) & 0xFF); }
constexpr ModifyOp ModifyOperation(int32_t arg) { return static_cast<ModifyOp>((arg >> 8) & 0xFF); }
constexpr uint8_t ModifyValue(int32_t arg) { return static_cast<uint8_t>(arg & 0xFF); }
constexpr cpu::Mode ModifyMode(int32_t arg) { return static_cast<cpu::Mode>((arg >> 25) & 0x0F); }
static_assert(cpu::kModeCount <= 16, "a mode is packed in four bits of a node's argument");

struct Statement;

// What a node routine makes of the current token.
enum class Outcome : uint8_t {
    Accept,   // takes the token: the next token starts at the node's successor state
    Decline,  // leaves the token to the next alternative of the state
    GoOn,     // the node's successor state takes the same token
    Jump,     // the walk goes on at the node the routine chose (the return from a sub-network)
};

// A node routine: a plain function of the statement, with the node's argument.
using Routine = Outcome (*)(Statement& s, int32_t argument);

// The token a node's argument names.
constexpr ReservedId TokenOf(int32_t argument) { return static_cast<ReservedId>(argument); }

// Named states of the network.
enum class State : uint16_t {
    None,  // successor of routines that never accept
    // statements
    Start, AfterLabel, Body, LineEnd, SkipRest,
    // the directives' operands (directives.h)
#define TVX_STATE(state) state,
    TVX_DIRECTIVE_STATES(TVX_STATE)
#undef TVX_STATE
    // expressions
    OperandExpressionNet, ExpressionNet, ExprOperand, ExprString, ExprCloseString, ExprAfter,
    // instructions
    Instruction, BranchOperand,
    StaOperand, G3Operand, Immediate, ForcedZeroPage, OptionalIndex, IndexOr, EmitThenEnd,
    AbsoluteIndexed, G3Absolute, G3AfterAddress, G3Index,
    G3Indirect, G3IndirectAddress, G3IndirectAfter, G3IndirectClosed, G3IndirectY, G3IndirectX,
    CloseThenEmit,
    G4Operand, G5Operand, G6Operand, G7Operand, ForcedZeroPageOnly, AbsoluteOnly,
    G8Operand, G8Comma, G8ZeroPage, G8Address, G8Comma2, G8Target,
    G9Operand, G9Comma, G9ZeroPage, G9Address,
    G10Operand, G10AfterAddress, G10Index,
    JmpOperand, JmpIndirect, JmpIndirectAddress, JmpIndirectAfter, JmpIndirectX,
    JsrOperand,
    StzOperand, StzAbsolute, StzAfterAddress, StzIndex,
    Count
};

struct SyntaxNode {
    State state;        // the state this alternative belongs to
    Routine routine;
    int32_t argument;   // a ReservedId, a Descriptor, a buffer, a mode or a small number
    State successor;    // the state for the next token after an accept
};

// The whole network in table order.
std::span<const SyntaxNode> SyntaxNetwork();

// Index of the first node of a state.
uint16_t FirstNode(State s);

// Index of the first node of every state.
std::span<const uint16_t> FirstNodes();

// Token classes of the walk: each identity, and each instruction group of a
// mnemonic, with and without the macro mark.
inline constexpr size_t kTokenClasses = 2 * (static_cast<size_t>(ReservedId::Count) + kInstructionGroups);

// The class of a token: its identity (a mnemonic's split by the instruction
// group of its word) and whether it names a macro.
constexpr unsigned TokenClass(ReservedId id, uint32_t value, bool macro) {
    size_t k = id == ReservedId::Mnemonic ? static_cast<size_t>(ReservedId::Count) + static_cast<size_t>(GroupOf(value))
                                          : static_cast<size_t>(id);
    return static_cast<unsigned>(2 * k + (macro ? 1 : 0));
}

// For every node (a row) and token class, the node the walk calls next: the
// first one from it in table order whose routine may act on a token of the
// class (every node before it would decline that token without any effect),
// where a node that only moves on to another state with the same token (an
// unconditional Skip) stands for that state's node of the class.
using NextRow = std::array<uint16_t, kTokenClasses>;
std::span<const NextRow> NextNodes();

}  // namespace tvx
