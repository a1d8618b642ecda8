#include "asm/symbols/reserved_words.h"

#include "cpu/opcode_table.h"

#include <array>

namespace tvx {
namespace {

// Builds an instruction word: base opcode, second opcode, group, Y-index bit.
constexpr uint32_t Word(uint32_t base, uint32_t second, InstructionGroup group, bool index_y = false) {
    return base | (second << 8) | (static_cast<uint32_t>(group) << 16) | (index_y ? (1u << 23) : 0u);
}

using G = InstructionGroup;

constexpr std::array kMnemonics = {
    // group 1: implied
    Mnemonic{"BRK", Word(0x00, 0xFF, G::Implied)}, Mnemonic{"CLC", Word(0x18, 0xFF, G::Implied)},
    Mnemonic{"CLD", Word(0xD8, 0xFF, G::Implied)}, Mnemonic{"CLI", Word(0x58, 0xFF, G::Implied)},
    Mnemonic{"CLV", Word(0xB8, 0xFF, G::Implied)}, Mnemonic{"DEX", Word(0xCA, 0xFF, G::Implied)},
    Mnemonic{"DEY", Word(0x88, 0xFF, G::Implied)}, Mnemonic{"INX", Word(0xE8, 0xFF, G::Implied)},
    Mnemonic{"INY", Word(0xC8, 0xFF, G::Implied)}, Mnemonic{"NOP", Word(0xEA, 0xFF, G::Implied)},
    Mnemonic{"PHA", Word(0x48, 0xFF, G::Implied)}, Mnemonic{"PHP", Word(0x08, 0xFF, G::Implied)},
    Mnemonic{"PHX", Word(0xDA, 0xFF, G::Implied)}, Mnemonic{"PHY", Word(0x5A, 0xFF, G::Implied)},
    Mnemonic{"PLA", Word(0x68, 0xFF, G::Implied)}, Mnemonic{"PLP", Word(0x28, 0xFF, G::Implied)},
    Mnemonic{"PLX", Word(0xFA, 0xFF, G::Implied)}, Mnemonic{"PLY", Word(0x7A, 0xFF, G::Implied)},
    Mnemonic{"RTI", Word(0x40, 0xFF, G::Implied)}, Mnemonic{"RTS", Word(0x60, 0xFF, G::Implied)},
    Mnemonic{"SEC", Word(0x38, 0xFF, G::Implied)}, Mnemonic{"SED", Word(0xF8, 0xFF, G::Implied)},
    Mnemonic{"SEI", Word(0x78, 0xFF, G::Implied)}, Mnemonic{"TAX", Word(0xAA, 0xFF, G::Implied)},
    Mnemonic{"TAY", Word(0xA8, 0xFF, G::Implied)}, Mnemonic{"TSX", Word(0xBA, 0xFF, G::Implied)},
    Mnemonic{"TXA", Word(0x8A, 0xFF, G::Implied)}, Mnemonic{"TXS", Word(0x9A, 0xFF, G::Implied)},
    Mnemonic{"TYA", Word(0x98, 0xFF, G::Implied)},
    // the two implied instructions of the W65C02S: wait for an interrupt, stop the clock
    Mnemonic{"WAI", Word(0xCB, 0xFF, G::Implied)}, Mnemonic{"STP", Word(0xDB, 0xFF, G::Implied)},
    // group 2: relative
    Mnemonic{"BCC", Word(0x90, 0xFF, G::Relative)}, Mnemonic{"BCS", Word(0xB0, 0xFF, G::Relative)},
    Mnemonic{"BEQ", Word(0xF0, 0xFF, G::Relative)}, Mnemonic{"BMI", Word(0x30, 0xFF, G::Relative)},
    Mnemonic{"BNE", Word(0xD0, 0xFF, G::Relative)}, Mnemonic{"BPL", Word(0x10, 0xFF, G::Relative)},
    Mnemonic{"BRA", Word(0x80, 0xFF, G::Relative)}, Mnemonic{"BVC", Word(0x50, 0xFF, G::Relative)},
    Mnemonic{"BVS", Word(0x70, 0xFF, G::Relative)},
    // group 3: arithmetic and load; STA has its own grammar
    Mnemonic{"ADC", Word(0x65, 0x69, G::Arithmetic)}, Mnemonic{"AND", Word(0x25, 0x29, G::Arithmetic)},
    Mnemonic{"CMP", Word(0xC5, 0xC9, G::Arithmetic)}, Mnemonic{"EOR", Word(0x45, 0x49, G::Arithmetic)},
    Mnemonic{"LDA", Word(0xA5, 0xA9, G::Arithmetic)}, Mnemonic{"ORA", Word(0x05, 0x09, G::Arithmetic)},
    Mnemonic{"SBC", Word(0xE5, 0xE9, G::Arithmetic)}, Mnemonic{"STA", Word(0x85, 0xFF, G::Arithmetic)},
    // group 4: shift, increment
    Mnemonic{"ASL", Word(0x06, 0x0A, G::ShiftIncrement)}, Mnemonic{"DEC", Word(0xC6, 0x3A, G::ShiftIncrement)},
    Mnemonic{"INC", Word(0xE6, 0x1A, G::ShiftIncrement)}, Mnemonic{"LSR", Word(0x46, 0x4A, G::ShiftIncrement)},
    Mnemonic{"ROL", Word(0x26, 0x2A, G::ShiftIncrement)}, Mnemonic{"ROR", Word(0x66, 0x6A, G::ShiftIncrement)},
    // group 5: load index, bit test
    Mnemonic{"BIT", Word(0x24, 0x89, G::LoadIndexBitTest)}, Mnemonic{"LDX", Word(0xA6, 0xA2, G::LoadIndexBitTest, true)},
    Mnemonic{"LDY", Word(0xA4, 0xA0, G::LoadIndexBitTest)},
    // group 6: compare index
    Mnemonic{"CPX", Word(0xE4, 0xE0, G::CompareIndex)}, Mnemonic{"CPY", Word(0xC4, 0xC0, G::CompareIndex)},
    // group 7: test and reset/set bits
    Mnemonic{"TRB", Word(0x14, 0xFF, G::TestBits)}, Mnemonic{"TSB", Word(0x04, 0xFF, G::TestBits)},
    // group 8: branch on bit
    Mnemonic{"BBR", Word(0x0F, 0xFF, G::BranchOnBit)}, Mnemonic{"BBS", Word(0x8F, 0xFF, G::BranchOnBit)},
    // group 9: reset/set memory bit
    Mnemonic{"RMB", Word(0x07, 0xFF, G::MemoryBit)}, Mnemonic{"SMB", Word(0x87, 0xFF, G::MemoryBit)},
    // group 10: store index
    Mnemonic{"STX", Word(0x86, 0xFF, G::StoreIndex, true)}, Mnemonic{"STY", Word(0x84, 0xFF, G::StoreIndex)},
    // group 11: jump
    Mnemonic{"JMP", Word(0x4C, 0xFF, G::Jump)},
    // group 12: subroutine call
    Mnemonic{"JSR", Word(0x20, 0xFF, G::JumpSubroutine)},
    // group 13: store zero
    Mnemonic{"STZ", Word(0x64, 0x9C, G::StoreZero)},
};
static_assert(kMnemonics.size() == 70);

// Each mnemonic's instruction word agrees with the CPUs' opcode table: its
// group is one of the groups, and its opcodes (the base form and the second
// one, where there is one) are the mnemonic's own in the W65C02S profile.
constexpr bool MnemonicsAgreeWithTheOpcodeTable() {
    for (const Mnemonic& m : kMnemonics) {
        if (static_cast<size_t>(GroupOf(m.word)) >= kInstructionGroups) return false;
        auto is_own = [&](uint8_t op) {
            const cpu::Opcode& row = cpu::kOpcodes[op];
            return row.mnemonic.substr(0, m.name.size()) == m.name &&
                   (row.profiles & cpu::ProfileBit(cpu::Profile::W65C02S)) != 0;
        };
        if (!is_own(BaseOpcode(m.word))) return false;
        if (SecondOpcode(m.word) != 0xFF && !is_own(SecondOpcode(m.word))) return false;
    }
    return true;
}
static_assert(MnemonicsAgreeWithTheOpcodeTable());

constexpr ReservedWord kReserved[] = {
#define TVX_WORD_ROW(id, text, value, precedence) ReservedWord{text, ReservedId::id, value, precedence},
#define TVX_DIRECTIVE_ROW(id, text) ReservedWord{text, ReservedId::id, 0, 0},
    TVX_OPERATOR_WORDS(TVX_WORD_ROW)
    TVX_DIRECTIVE_WORDS(TVX_DIRECTIVE_ROW)
    TVX_REGISTER_WORDS(TVX_WORD_ROW)
#undef TVX_DIRECTIVE_ROW
#undef TVX_WORD_ROW
};

}  // namespace

// The reserved records other than the mnemonics, in chain order.
std::span<const ReservedWord> ReservedWords() { return kReserved; }

// The mnemonic table.
std::span<const Mnemonic> Mnemonics() { return kMnemonics; }

}  // namespace tvx
