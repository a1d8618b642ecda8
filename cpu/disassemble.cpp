/*
 * Turns the bytes at an address into one line of assembler text plus a length. The opcode's table
 * row, adjusted for the profile, fixes the mnemonic, mode and length; the mode then picks the
 * operand's punctuation. Address operands pass through the namer with hexadecimal as fallback,
 * while immediates go straight to hexadecimal.
 */
#include "cpu/disassemble.h"

namespace cpu {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "$" and the value in upper-case hexadecimal of the given number of digits.
std::string Hex(unsigned value, int digits) {
    std::string text(static_cast<size_t>(digits) + 1, '$');
    // Fills from the last digit back and stops at index 1, so the '$' at index 0 survives; higher
    // digits that do not fit are dropped.
    for (int i = digits; i >= 1; --i, value >>= 4) text[static_cast<size_t>(i)] = kHexDigits[value & 0xF];
    return text;
}

// The text of an address operand: the namer's, or hexadecimal of the given width.
std::string Address(unsigned value, int digits, const AddressNamer& namer) {
    // Calling an empty std::function throws, and the default namer is empty.
    if (namer) {
        std::string name = namer(static_cast<uint16_t>(value));
        if (!name.empty()) return name;
    }
    return Hex(value, digits);
}

}  // namespace

// One instruction at address as text, with its length.
Instruction Disassemble(std::span<const uint8_t> bytes, uint16_t address, Profile profile,
                        const AddressNamer& namer) {
    if (bytes.empty()) return {"", 0};
    const uint8_t opcode = bytes[0];
    // The profile can change the length: $07 is the two-byte RMB0 on the R65C02 but a one-byte NOP
    // on the 65C02.
    const Opcode& op = Executed(opcode, profile);
    const bool known = IsCmos(profile) || InProfile(opcode, profile);
    // With two bytes left, $AD (LDA absolute, length 3) becomes ".BYTE $AD" of length 1. This
    // check must precede the operand reads below.
    if (!known || bytes.size() < op.length) return {".BYTE " + Hex(opcode, 2), 1};
    const unsigned b1 = op.length > 1 ? bytes[1] : 0, b2 = op.length > 2 ? bytes[2] : 0;
    const unsigned word = b1 | (b2 << 8);
    // The target of a branch: the displacement counts from the end of the instruction.
    auto target = [&](unsigned displacement) {
        // At $0300 with length 2, displacement $FE is -2 and gives $0300; the mask wraps targets
        // within 64K.
        return (address + op.length + static_cast<unsigned>(static_cast<int8_t>(displacement))) & 0xFFFF;
    };
    std::string operand;
    switch (op.mode) {
    case Mode::Implied: break;
    case Mode::Accumulator: operand = "A"; break;
    case Mode::Immediate: operand = "#" + Hex(b1, 2); break;
    case Mode::ZeroPage: operand = Address(b1, 2, namer); break;
    case Mode::ZeroPageX: operand = Address(b1, 2, namer) + ",X"; break;
    case Mode::ZeroPageY: operand = Address(b1, 2, namer) + ",Y"; break;
    case Mode::Absolute: operand = Address(word, 4, namer); break;
    case Mode::AbsoluteX: operand = Address(word, 4, namer) + ",X"; break;
    case Mode::AbsoluteY: operand = Address(word, 4, namer) + ",Y"; break;
    case Mode::Indirect: operand = "(" + Address(word, 4, namer) + ")"; break;
    case Mode::IndirectX: operand = "(" + Address(b1, 2, namer) + ",X)"; break;
    case Mode::IndirectY: operand = "(" + Address(b1, 2, namer) + "),Y"; break;
    case Mode::ZeroPageIndirect: operand = "(" + Address(b1, 2, namer) + ")"; break;
    case Mode::AbsoluteIndirectX: operand = "(" + Address(word, 4, namer) + ",X)"; break;
    case Mode::Relative: operand = Address(target(b1), 4, namer); break;
    case Mode::ZeroPageRelative: operand = Address(b1, 2, namer) + "," + Address(target(b2), 4, namer); break;
    }
    std::string text(op.mnemonic);
    if (!operand.empty()) text += " " + operand;
    return {text, op.length};
}

}  // namespace cpu
