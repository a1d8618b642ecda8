// The table of the CPUs' opcodes: for each of the 256 opcode bytes its
// mnemonic, addressing mode, length, cycles and the CPU profiles that document
// it. The assembler's encoder, the simulator and the disassembler all read
// this one table; none keeps a copy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cpu {

// The CPUs the kit knows, named as 64tass names them.
enum class Profile : uint8_t {
    Nmos6502,   // "6502": the NMOS 6502's 151 documented opcodes
    Cmos65C02,  // "65C02": the CMOS additions, without the bit instructions, WAI and STP
    R65C02,     // "R65C02": plus RMB, SMB, BBR and BBS
    W65C02S,    // "W65C02S": plus WAI and STP; the default
};
inline constexpr Profile kDefaultProfile = Profile::W65C02S;
inline constexpr int kProfileCount = 4;

// A profile's name as the kit prints and reads it ("6502", "65C02", "R65C02", "W65C02S").
std::string_view ProfileName(Profile profile);
// The profile of a name, in any case; nullopt for a name the kit does not know.
std::optional<Profile> ParseProfile(std::string_view name);

// The bit of a profile in Opcode::profiles.
constexpr uint8_t ProfileBit(Profile profile) { return static_cast<uint8_t>(1u << static_cast<unsigned>(profile)); }
// Whether a profile is one of the CMOS parts.
constexpr bool IsCmos(Profile profile) { return profile != Profile::Nmos6502; }

// The addressing modes.
enum class Mode : uint8_t {
    Implied,            // NOP
    Accumulator,        // ASL A
    Immediate,          // LDA #$12
    ZeroPage,           // LDA $12
    ZeroPageX,          // LDA $12,X
    ZeroPageY,          // LDX $12,Y
    Absolute,           // LDA $1234
    AbsoluteX,          // LDA $1234,X
    AbsoluteY,          // LDA $1234,Y
    Indirect,           // JMP ($1234)
    IndirectX,          // LDA ($12,X)
    IndirectY,          // LDA ($12),Y
    ZeroPageIndirect,   // LDA ($12)
    AbsoluteIndirectX,  // JMP ($1234,X)
    Relative,           // BNE target
    ZeroPageRelative,   // BBR3 $12,target
};
inline constexpr int kModeCount = 16;

// A readable name of a mode for messages ("absolute,X", "(zero page),Y").
std::string_view ModeName(Mode mode);
// The number of operand bytes of a mode.
constexpr uint8_t OperandBytes(Mode mode) {
    switch (mode) {
    case Mode::Implied:
    case Mode::Accumulator: return 0;
    case Mode::Absolute:
    case Mode::AbsoluteX:
    case Mode::AbsoluteY:
    case Mode::Indirect:
    case Mode::AbsoluteIndirectX:
    case Mode::ZeroPageRelative: return 2;
    default: return 1;
    }
}

// Opcode::flags.
inline constexpr uint8_t kPageCrossNmos = 1;   // the NMOS part adds a cycle when the indexed address crosses a page
inline constexpr uint8_t kPageCrossCmos = 2;   // the 65C02s add a cycle when the indexed address crosses a page
inline constexpr uint8_t kBranch = 4;          // a branch: +1 cycle when taken, +1 more when the target is in another page
inline constexpr uint8_t kDecimalCmos = 8;     // the 65C02s add a cycle in decimal mode (ADC, SBC)
inline constexpr uint8_t kUndocumented = 16;   // a NOP row of the 65C02s: documented in no profile

// Opcode::profiles.
inline constexpr uint8_t kAllProfiles = 0x0F;
inline constexpr uint8_t kCmosProfiles = 0x0E;  // 65C02, R65C02, W65C02S
inline constexpr uint8_t kBitProfiles = 0x0C;   // R65C02, W65C02S: RMB, SMB, BBR, BBS
inline constexpr uint8_t kWdcProfiles = 0x08;   // W65C02S: WAI, STP

// One opcode byte. cycles_nmos is 0 where the NMOS part does not have the
// opcode. For a branch the cycles are those of the branch not taken (BRA:
// of the branch that does not cross a page, less one). BRK is one byte, as
// assemblers write it; the CPU skips the byte after it.
struct Opcode {
    std::string_view mnemonic;  // "LDA"; the bit instructions carry their bit: "RMB3", "BBS7"
    Mode mode;
    uint8_t length;       // bytes, opcode included
    uint8_t cycles_nmos;  // cycles on the NMOS 6502
    uint8_t cycles_cmos;  // cycles on the 65C02s
    uint8_t flags;        // kPageCross*, kBranch, kDecimalCmos, kUndocumented
    uint8_t profiles;     // bit mask of the profiles that document the opcode (ProfileBit)
};

namespace detail {
using P = Mode;
// One row: mnemonic, mode, cycles on NMOS (0: none) and on the CMOS parts, flags, profiles.
constexpr Opcode Row(std::string_view mnemonic, Mode mode, uint8_t nmos, uint8_t cmos, uint8_t flags,
                     uint8_t profiles) {
    return Opcode{mnemonic, mode, static_cast<uint8_t>(1 + OperandBytes(mode)), nmos, cmos, flags, profiles};
}
inline constexpr uint8_t A = kAllProfiles, C = kCmosProfiles, R = kBitProfiles, W = kWdcProfiles;
inline constexpr uint8_t PX = kPageCrossNmos | kPageCrossCmos, PC = kPageCrossCmos, B = kBranch, D = kDecimalCmos,
                         U = kUndocumented;
// The 65C02s' NOPs where no profile documents an opcode.
constexpr Opcode Nop(Mode mode, uint8_t cycles) { return Row("NOP", mode, 0, cycles, U, 0); }
}  // namespace detail

// The opcodes, indexed by opcode byte. Cycles from the MOS MCS6500 and the
// WDC W65C02S data sheets.
inline constexpr std::array<Opcode, 256> kOpcodes = [] {
    using namespace detail;
    return std::array<Opcode, 256>{{
        // 0x00
        Row("BRK", P::Implied, 7, 7, 0, A), Row("ORA", P::IndirectX, 6, 6, 0, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Row("TSB", P::ZeroPage, 0, 5, 0, C), Row("ORA", P::ZeroPage, 3, 3, 0, A),
        Row("ASL", P::ZeroPage, 5, 5, 0, A), Row("RMB0", P::ZeroPage, 0, 5, 0, R), Row("PHP", P::Implied, 3, 3, 0, A),
        Row("ORA", P::Immediate, 2, 2, 0, A), Row("ASL", P::Accumulator, 2, 2, 0, A), Nop(P::Implied, 1),
        Row("TSB", P::Absolute, 0, 6, 0, C), Row("ORA", P::Absolute, 4, 4, 0, A), Row("ASL", P::Absolute, 6, 6, 0, A),
        Row("BBR0", P::ZeroPageRelative, 0, 5, B, R),
        // 0x10
        Row("BPL", P::Relative, 2, 2, B, A), Row("ORA", P::IndirectY, 5, 5, PX, A),
        Row("ORA", P::ZeroPageIndirect, 0, 5, 0, C), Nop(P::Implied, 1), Row("TRB", P::ZeroPage, 0, 5, 0, C),
        Row("ORA", P::ZeroPageX, 4, 4, 0, A), Row("ASL", P::ZeroPageX, 6, 6, 0, A), Row("RMB1", P::ZeroPage, 0, 5, 0, R),
        Row("CLC", P::Implied, 2, 2, 0, A), Row("ORA", P::AbsoluteY, 4, 4, PX, A), Row("INC", P::Accumulator, 0, 2, 0, C),
        Nop(P::Implied, 1), Row("TRB", P::Absolute, 0, 6, 0, C), Row("ORA", P::AbsoluteX, 4, 4, PX, A),
        Row("ASL", P::AbsoluteX, 7, 6, PC, A), Row("BBR1", P::ZeroPageRelative, 0, 5, B, R),
        // 0x20
        Row("JSR", P::Absolute, 6, 6, 0, A), Row("AND", P::IndirectX, 6, 6, 0, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Row("BIT", P::ZeroPage, 3, 3, 0, A), Row("AND", P::ZeroPage, 3, 3, 0, A),
        Row("ROL", P::ZeroPage, 5, 5, 0, A), Row("RMB2", P::ZeroPage, 0, 5, 0, R), Row("PLP", P::Implied, 4, 4, 0, A),
        Row("AND", P::Immediate, 2, 2, 0, A), Row("ROL", P::Accumulator, 2, 2, 0, A), Nop(P::Implied, 1),
        Row("BIT", P::Absolute, 4, 4, 0, A), Row("AND", P::Absolute, 4, 4, 0, A), Row("ROL", P::Absolute, 6, 6, 0, A),
        Row("BBR2", P::ZeroPageRelative, 0, 5, B, R),
        // 0x30
        Row("BMI", P::Relative, 2, 2, B, A), Row("AND", P::IndirectY, 5, 5, PX, A),
        Row("AND", P::ZeroPageIndirect, 0, 5, 0, C), Nop(P::Implied, 1), Row("BIT", P::ZeroPageX, 0, 4, 0, C),
        Row("AND", P::ZeroPageX, 4, 4, 0, A), Row("ROL", P::ZeroPageX, 6, 6, 0, A), Row("RMB3", P::ZeroPage, 0, 5, 0, R),
        Row("SEC", P::Implied, 2, 2, 0, A), Row("AND", P::AbsoluteY, 4, 4, PX, A), Row("DEC", P::Accumulator, 0, 2, 0, C),
        Nop(P::Implied, 1), Row("BIT", P::AbsoluteX, 0, 4, PC, C), Row("AND", P::AbsoluteX, 4, 4, PX, A),
        Row("ROL", P::AbsoluteX, 7, 6, PC, A), Row("BBR3", P::ZeroPageRelative, 0, 5, B, R),
        // 0x40
        Row("RTI", P::Implied, 6, 6, 0, A), Row("EOR", P::IndirectX, 6, 6, 0, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Nop(P::ZeroPage, 3), Row("EOR", P::ZeroPage, 3, 3, 0, A), Row("LSR", P::ZeroPage, 5, 5, 0, A),
        Row("RMB4", P::ZeroPage, 0, 5, 0, R), Row("PHA", P::Implied, 3, 3, 0, A), Row("EOR", P::Immediate, 2, 2, 0, A),
        Row("LSR", P::Accumulator, 2, 2, 0, A), Nop(P::Implied, 1), Row("JMP", P::Absolute, 3, 3, 0, A),
        Row("EOR", P::Absolute, 4, 4, 0, A), Row("LSR", P::Absolute, 6, 6, 0, A),
        Row("BBR4", P::ZeroPageRelative, 0, 5, B, R),
        // 0x50
        Row("BVC", P::Relative, 2, 2, B, A), Row("EOR", P::IndirectY, 5, 5, PX, A),
        Row("EOR", P::ZeroPageIndirect, 0, 5, 0, C), Nop(P::Implied, 1), Nop(P::ZeroPageX, 4),
        Row("EOR", P::ZeroPageX, 4, 4, 0, A), Row("LSR", P::ZeroPageX, 6, 6, 0, A), Row("RMB5", P::ZeroPage, 0, 5, 0, R),
        Row("CLI", P::Implied, 2, 2, 0, A), Row("EOR", P::AbsoluteY, 4, 4, PX, A), Row("PHY", P::Implied, 0, 3, 0, C),
        Nop(P::Implied, 1), Nop(P::Absolute, 8), Row("EOR", P::AbsoluteX, 4, 4, PX, A),
        Row("LSR", P::AbsoluteX, 7, 6, PC, A), Row("BBR5", P::ZeroPageRelative, 0, 5, B, R),
        // 0x60
        Row("RTS", P::Implied, 6, 6, 0, A), Row("ADC", P::IndirectX, 6, 6, D, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Row("STZ", P::ZeroPage, 0, 3, 0, C), Row("ADC", P::ZeroPage, 3, 3, D, A),
        Row("ROR", P::ZeroPage, 5, 5, 0, A), Row("RMB6", P::ZeroPage, 0, 5, 0, R), Row("PLA", P::Implied, 4, 4, 0, A),
        Row("ADC", P::Immediate, 2, 2, D, A), Row("ROR", P::Accumulator, 2, 2, 0, A), Nop(P::Implied, 1),
        Row("JMP", P::Indirect, 5, 6, 0, A), Row("ADC", P::Absolute, 4, 4, D, A), Row("ROR", P::Absolute, 6, 6, 0, A),
        Row("BBR6", P::ZeroPageRelative, 0, 5, B, R),
        // 0x70
        Row("BVS", P::Relative, 2, 2, B, A), Row("ADC", P::IndirectY, 5, 5, PX | D, A),
        Row("ADC", P::ZeroPageIndirect, 0, 5, D, C), Nop(P::Implied, 1), Row("STZ", P::ZeroPageX, 0, 4, 0, C),
        Row("ADC", P::ZeroPageX, 4, 4, D, A), Row("ROR", P::ZeroPageX, 6, 6, 0, A), Row("RMB7", P::ZeroPage, 0, 5, 0, R),
        Row("SEI", P::Implied, 2, 2, 0, A), Row("ADC", P::AbsoluteY, 4, 4, PX | D, A),
        Row("PLY", P::Implied, 0, 4, 0, C), Nop(P::Implied, 1), Row("JMP", P::AbsoluteIndirectX, 0, 6, 0, C),
        Row("ADC", P::AbsoluteX, 4, 4, PX | D, A), Row("ROR", P::AbsoluteX, 7, 6, PC, A),
        Row("BBR7", P::ZeroPageRelative, 0, 5, B, R),
        // 0x80
        Row("BRA", P::Relative, 0, 2, B, C), Row("STA", P::IndirectX, 6, 6, 0, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Row("STY", P::ZeroPage, 3, 3, 0, A), Row("STA", P::ZeroPage, 3, 3, 0, A),
        Row("STX", P::ZeroPage, 3, 3, 0, A), Row("SMB0", P::ZeroPage, 0, 5, 0, R), Row("DEY", P::Implied, 2, 2, 0, A),
        Row("BIT", P::Immediate, 0, 2, 0, C), Row("TXA", P::Implied, 2, 2, 0, A), Nop(P::Implied, 1),
        Row("STY", P::Absolute, 4, 4, 0, A), Row("STA", P::Absolute, 4, 4, 0, A), Row("STX", P::Absolute, 4, 4, 0, A),
        Row("BBS0", P::ZeroPageRelative, 0, 5, B, R),
        // 0x90
        Row("BCC", P::Relative, 2, 2, B, A), Row("STA", P::IndirectY, 6, 6, 0, A),
        Row("STA", P::ZeroPageIndirect, 0, 5, 0, C), Nop(P::Implied, 1), Row("STY", P::ZeroPageX, 4, 4, 0, A),
        Row("STA", P::ZeroPageX, 4, 4, 0, A), Row("STX", P::ZeroPageY, 4, 4, 0, A), Row("SMB1", P::ZeroPage, 0, 5, 0, R),
        Row("TYA", P::Implied, 2, 2, 0, A), Row("STA", P::AbsoluteY, 5, 5, 0, A), Row("TXS", P::Implied, 2, 2, 0, A),
        Nop(P::Implied, 1), Row("STZ", P::Absolute, 0, 4, 0, C), Row("STA", P::AbsoluteX, 5, 5, 0, A),
        Row("STZ", P::AbsoluteX, 0, 5, 0, C), Row("BBS1", P::ZeroPageRelative, 0, 5, B, R),
        // 0xA0
        Row("LDY", P::Immediate, 2, 2, 0, A), Row("LDA", P::IndirectX, 6, 6, 0, A), Row("LDX", P::Immediate, 2, 2, 0, A),
        Nop(P::Implied, 1), Row("LDY", P::ZeroPage, 3, 3, 0, A), Row("LDA", P::ZeroPage, 3, 3, 0, A),
        Row("LDX", P::ZeroPage, 3, 3, 0, A), Row("SMB2", P::ZeroPage, 0, 5, 0, R), Row("TAY", P::Implied, 2, 2, 0, A),
        Row("LDA", P::Immediate, 2, 2, 0, A), Row("TAX", P::Implied, 2, 2, 0, A), Nop(P::Implied, 1),
        Row("LDY", P::Absolute, 4, 4, 0, A), Row("LDA", P::Absolute, 4, 4, 0, A), Row("LDX", P::Absolute, 4, 4, 0, A),
        Row("BBS2", P::ZeroPageRelative, 0, 5, B, R),
        // 0xB0
        Row("BCS", P::Relative, 2, 2, B, A), Row("LDA", P::IndirectY, 5, 5, PX, A),
        Row("LDA", P::ZeroPageIndirect, 0, 5, 0, C), Nop(P::Implied, 1), Row("LDY", P::ZeroPageX, 4, 4, 0, A),
        Row("LDA", P::ZeroPageX, 4, 4, 0, A), Row("LDX", P::ZeroPageY, 4, 4, 0, A), Row("SMB3", P::ZeroPage, 0, 5, 0, R),
        Row("CLV", P::Implied, 2, 2, 0, A), Row("LDA", P::AbsoluteY, 4, 4, PX, A), Row("TSX", P::Implied, 2, 2, 0, A),
        Nop(P::Implied, 1), Row("LDY", P::AbsoluteX, 4, 4, PX, A), Row("LDA", P::AbsoluteX, 4, 4, PX, A),
        Row("LDX", P::AbsoluteY, 4, 4, PX, A), Row("BBS3", P::ZeroPageRelative, 0, 5, B, R),
        // 0xC0
        Row("CPY", P::Immediate, 2, 2, 0, A), Row("CMP", P::IndirectX, 6, 6, 0, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Row("CPY", P::ZeroPage, 3, 3, 0, A), Row("CMP", P::ZeroPage, 3, 3, 0, A),
        Row("DEC", P::ZeroPage, 5, 5, 0, A), Row("SMB4", P::ZeroPage, 0, 5, 0, R), Row("INY", P::Implied, 2, 2, 0, A),
        Row("CMP", P::Immediate, 2, 2, 0, A), Row("DEX", P::Implied, 2, 2, 0, A), Row("WAI", P::Implied, 0, 3, 0, W),
        Row("CPY", P::Absolute, 4, 4, 0, A), Row("CMP", P::Absolute, 4, 4, 0, A), Row("DEC", P::Absolute, 6, 6, 0, A),
        Row("BBS4", P::ZeroPageRelative, 0, 5, B, R),
        // 0xD0
        Row("BNE", P::Relative, 2, 2, B, A), Row("CMP", P::IndirectY, 5, 5, PX, A),
        Row("CMP", P::ZeroPageIndirect, 0, 5, 0, C), Nop(P::Implied, 1), Nop(P::ZeroPageX, 4),
        Row("CMP", P::ZeroPageX, 4, 4, 0, A), Row("DEC", P::ZeroPageX, 6, 6, 0, A), Row("SMB5", P::ZeroPage, 0, 5, 0, R),
        Row("CLD", P::Implied, 2, 2, 0, A), Row("CMP", P::AbsoluteY, 4, 4, PX, A), Row("PHX", P::Implied, 0, 3, 0, C),
        Row("STP", P::Implied, 0, 3, 0, W), Nop(P::Absolute, 4), Row("CMP", P::AbsoluteX, 4, 4, PX, A),
        Row("DEC", P::AbsoluteX, 7, 7, 0, A), Row("BBS5", P::ZeroPageRelative, 0, 5, B, R),
        // 0xE0
        Row("CPX", P::Immediate, 2, 2, 0, A), Row("SBC", P::IndirectX, 6, 6, D, A), Nop(P::Immediate, 2),
        Nop(P::Implied, 1), Row("CPX", P::ZeroPage, 3, 3, 0, A), Row("SBC", P::ZeroPage, 3, 3, D, A),
        Row("INC", P::ZeroPage, 5, 5, 0, A), Row("SMB6", P::ZeroPage, 0, 5, 0, R), Row("INX", P::Implied, 2, 2, 0, A),
        Row("SBC", P::Immediate, 2, 2, D, A), Row("NOP", P::Implied, 2, 2, 0, A), Nop(P::Implied, 1),
        Row("CPX", P::Absolute, 4, 4, 0, A), Row("SBC", P::Absolute, 4, 4, D, A), Row("INC", P::Absolute, 6, 6, 0, A),
        Row("BBS6", P::ZeroPageRelative, 0, 5, B, R),
        // 0xF0
        Row("BEQ", P::Relative, 2, 2, B, A), Row("SBC", P::IndirectY, 5, 5, PX | D, A),
        Row("SBC", P::ZeroPageIndirect, 0, 5, D, C), Nop(P::Implied, 1), Nop(P::ZeroPageX, 4),
        Row("SBC", P::ZeroPageX, 4, 4, D, A), Row("INC", P::ZeroPageX, 6, 6, 0, A), Row("SMB7", P::ZeroPage, 0, 5, 0, R),
        Row("SED", P::Implied, 2, 2, 0, A), Row("SBC", P::AbsoluteY, 4, 4, PX | D, A),
        Row("PLX", P::Implied, 0, 4, 0, C), Nop(P::Implied, 1), Nop(P::Absolute, 4),
        Row("SBC", P::AbsoluteX, 4, 4, PX | D, A), Row("INC", P::AbsoluteX, 7, 7, 0, A),
        Row("BBS7", P::ZeroPageRelative, 0, 5, B, R),
    }};
}();

// Whether the profile documents the opcode.
constexpr bool InProfile(uint8_t opcode, Profile profile) {
    return (kOpcodes[opcode].profiles & ProfileBit(profile)) != 0;
}

// The one-byte, one-cycle NOP that the 65C02s execute for an opcode of the
// columns 3, 7, B and F that the profile lacks (the bit instructions on the
// 65C02, WAI and STP on the 65C02 and the R65C02).
inline constexpr Opcode kNop1{"NOP", Mode::Implied, 1, 0, 1, kUndocumented, 0};

// What a CMOS profile executes for an opcode: its row where the profile
// documents it or no profile does (the NOP rows), and kNop1 for the bit
// instructions, WAI and STP where the profile lacks them. On the NMOS part an
// opcode outside the profile has no behaviour; the row is returned as it is.
constexpr const Opcode& Executed(uint8_t opcode, Profile profile) {
    const Opcode& row = kOpcodes[opcode];
    if (IsCmos(profile) && row.profiles != 0 && !InProfile(opcode, profile)) return kNop1;
    return row;
}

// The mnemonic without the bit number of the bit instructions ("RMB3" gives "RMB"),
// and that bit number (0 for every other mnemonic).
constexpr std::string_view BaseMnemonic(const Opcode& op) {
    return op.mnemonic.substr(0, 3);
}
constexpr int BitNumber(const Opcode& op) {
    return op.mnemonic.size() == 4 ? op.mnemonic[3] - '0' : 0;
}

}  // namespace cpu
