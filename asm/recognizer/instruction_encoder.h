// The instruction being encoded: the mnemonic's instruction word, whose low
// byte becomes the opcode by the operand grammar's bit edits, the addressing
// mode those edits give, the zero-page choice and the kept operand; and the
// CPU profile whose opcodes may leave.
#pragma once

#include <cstdint>
#include <string>

#include "asm/recognizer/recognizer.h"
#include "asm/symbols/reserved_words.h"
#include "asm/recognizer/syntax_network.h"
#include "cpu/opcode_table.h"

namespace tvx {

struct InstructionEncoder {
    uint32_t word = 0;                  // the instruction word; its low byte is the opcode being formed
    SymbolRecord* mnemonic = nullptr;   // the mnemonic's record
    cpu::Mode mode = cpu::Mode::Implied;  // the addressing mode the edits have given so far
    bool mode_given = false;            // an edit or the address has chosen the mode
    uint8_t zp_mask = 0;                // how automatic zero page finds the zero-page form (0: not at all)
    bool zero_page = false;             // the zero-page form is chosen
    StackEntry operand;                 // the address kept for emission after a possible index
    cpu::Profile profile = cpu::kDefaultProfile;  // the CPU whose opcodes the program may use
    std::string refused;                // the text of the last opcode the profile refused (mnemonic and mode)

    uint8_t Opcode() const { return BaseOpcode(word); }
    void SetOpcode(uint8_t op) { word = (word & ~0xFFu) | op; }

    // Starts an instruction of a mnemonic.
    void Start(SymbolRecord* record) {
        word = static_cast<uint32_t>(record->value);
        mnemonic = record;
        mode = cpu::Mode::Implied;
        mode_given = false;
        zp_mask = 0;
        zero_page = false;
        operand = StackEntry{};
    }
    // The address operand gives its mode unless an edit before it has (an
    // indirect form): zero page or absolute.
    void AddressMode(bool zero_page_form) {
        if (!mode_given) Give(zero_page_form ? cpu::Mode::ZeroPage : cpu::Mode::Absolute);
    }
    void Give(cpu::Mode m) {
        mode = m;
        mode_given = true;
    }
    // Applies a token's bit edit to the opcode, and the mode it gives.
    void Edit(int32_t packed) {
        uint8_t op = Opcode();
        uint8_t v = ModifyValue(packed);
        switch (ModifyOperation(packed)) {
        case ModifyOp::Or: op |= v; break;
        case ModifyOp::Xor: op ^= v; break;
        case ModifyOp::And: op &= v; break;
        case ModifyOp::None: break;
        }
        SetOpcode(op);
        Give(ModeAfterEdit(ModifyMode(packed), mode, IndexesWithY(word)));
    }
    // The zero-page form of the mode the address chose as absolute.
    void ChooseZeroPage() { Give(ZeroPageForm(mode)); }

    // Whether the profile has the opcode in the mode the edits gave (the
    // table's row of the byte names the same mode, or the edits went wrong).
    bool Allows(uint8_t op, cpu::Mode m) const {
        const cpu::Opcode& row = cpu::kOpcodes[op];
        return (row.profiles & cpu::ProfileBit(profile)) != 0 && row.mode == m;
    }
};

}  // namespace tvx
