// One instruction as text ("LDA $1234,X", "BBR3 $12,$0300"), for the
// simulator's trace and for inspecting images.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "cpu/opcode_table.h"

namespace cpu {

// Turns an address into the text shown for it ("loop", "table+3"); an empty
// text shows the address in hexadecimal instead.
using AddressNamer = std::function<std::string(uint16_t address)>;

// One disassembled instruction.
struct Instruction {
    std::string text;  // mnemonic and operand, upper case, one blank between them
    uint8_t length;    // bytes taken, opcode included
};

// Disassembles the instruction whose bytes start bytes (at address). An
// opcode the profile lacks is shown as the CMOS parts execute it (a NOP with
// its operand) or, on the NMOS part, as ".BYTE $nn" of one byte; so is an
// instruction cut short by the end of bytes. Word operands, zero-page
// addresses and branch targets go through namer when one is given; immediate
// operands never do.
Instruction Disassemble(std::span<const uint8_t> bytes, uint16_t address, Profile profile,
                        const AddressNamer& namer = {});

}  // namespace cpu
