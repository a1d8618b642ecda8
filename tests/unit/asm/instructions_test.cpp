// Every addressing mode of every mnemonic against the opcode tables of the
// instruction set, one line assembled at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "asm/recognizer/instruction_encoder.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

struct Mode {
    const char* operand;          // operand text
    std::vector<uint8_t> tail;    // bytes after the opcode
};

// The operand forms, in the column order of the tables below.
const Mode kGroup3Modes[] = {
    {"#$12", {0x12}},      {"$12", {0x12}},        {"$1234", {0x34, 0x12}},
    {"$12,X", {0x12}},     {"$1234,X", {0x34, 0x12}}, {"$1234,Y", {0x34, 0x12}},
    {"($12,X)", {0x12}},   {"($12)", {0x12}},      {"($12),Y", {0x12}},
};
// Accumulator, immediate, zp, abs, zp indexed, abs indexed (index X, or Y for LDX and STX).
const Mode kOtherModesX[] = {
    {"A", {}}, {"#$12", {0x12}}, {"$12", {0x12}}, {"$1234", {0x34, 0x12}},
    {"$12,X", {0x12}}, {"$1234,X", {0x34, 0x12}},
};
const Mode kOtherModesY[] = {
    {"A", {}}, {"#$12", {0x12}}, {"$12", {0x12}}, {"$1234", {0x34, 0x12}},
    {"$12,Y", {0x12}}, {"$1234,Y", {0x34, 0x12}},
};

struct Row {
    const char* mnemonic;
    std::vector<int> opcodes;  // -1: no such form
    bool index_y = false;
};

// Group 3 and STA: #, zp, abs, zp,X, abs,X, abs,Y, (zp,X), (zp), (zp),Y.
const Row kGroup3[] = {
    {"ADC", {0x69, 0x65, 0x6D, 0x75, 0x7D, 0x79, 0x61, 0x72, 0x71}},
    {"AND", {0x29, 0x25, 0x2D, 0x35, 0x3D, 0x39, 0x21, 0x32, 0x31}},
    {"CMP", {0xC9, 0xC5, 0xCD, 0xD5, 0xDD, 0xD9, 0xC1, 0xD2, 0xD1}},
    {"EOR", {0x49, 0x45, 0x4D, 0x55, 0x5D, 0x59, 0x41, 0x52, 0x51}},
    {"LDA", {0xA9, 0xA5, 0xAD, 0xB5, 0xBD, 0xB9, 0xA1, 0xB2, 0xB1}},
    {"ORA", {0x09, 0x05, 0x0D, 0x15, 0x1D, 0x19, 0x01, 0x12, 0x11}},
    {"SBC", {0xE9, 0xE5, 0xED, 0xF5, 0xFD, 0xF9, 0xE1, 0xF2, 0xF1}},
    {"STA", {-1, 0x85, 0x8D, 0x95, 0x9D, 0x99, 0x81, 0x92, 0x91}},
};

// A, #, zp, abs, zp,X or zp,Y, abs,X or abs,Y.
const Row kOthers[] = {
    {"ASL", {0x0A, -1, 0x06, 0x0E, 0x16, 0x1E}},
    {"DEC", {0x3A, -1, 0xC6, 0xCE, 0xD6, 0xDE}},
    {"INC", {0x1A, -1, 0xE6, 0xEE, 0xF6, 0xFE}},
    {"LSR", {0x4A, -1, 0x46, 0x4E, 0x56, 0x5E}},
    {"ROL", {0x2A, -1, 0x26, 0x2E, 0x36, 0x3E}},
    {"ROR", {0x6A, -1, 0x66, 0x6E, 0x76, 0x7E}},
    {"BIT", {-1, 0x89, 0x24, 0x2C, 0x34, 0x3C}},
    {"LDX", {-1, 0xA2, 0xA6, 0xAE, 0xB6, 0xBE}, true},
    {"LDY", {-1, 0xA0, 0xA4, 0xAC, 0xB4, 0xBC}},
    {"CPX", {-1, 0xE0, 0xE4, 0xEC, -1, -1}},
    {"CPY", {-1, 0xC0, 0xC4, 0xCC, -1, -1}},
    {"TRB", {-1, -1, 0x14, 0x1C, -1, -1}},
    {"TSB", {-1, -1, 0x04, 0x0C, -1, -1}},
    {"STX", {-1, -1, 0x86, 0x8E, 0x96, -1}, true},
    {"STY", {-1, -1, 0x84, 0x8C, 0x94, -1}},
    {"STZ", {-1, -1, 0x64, 0x9C, 0x74, 0x9E}},
};

struct Case {
    std::string line;
    std::vector<uint8_t> bytes;
};

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    auto add = [&](const std::string& mnemonic, int op, const Mode& m) {
        if (op < 0) return;
        std::vector<uint8_t> b{static_cast<uint8_t>(op)};
        b.insert(b.end(), m.tail.begin(), m.tail.end());
        cases.push_back({"\t" + mnemonic + "\t" + m.operand, b});
    };
    for (const Row& r : kGroup3)
        for (size_t i = 0; i < r.opcodes.size(); ++i) add(r.mnemonic, r.opcodes[i], kGroup3Modes[i]);
    for (const Row& r : kOthers)
        for (size_t i = 0; i < r.opcodes.size(); ++i)
            add(r.mnemonic, r.opcodes[i], r.index_y ? kOtherModesY[i] : kOtherModesX[i]);
    // implied
    const std::pair<const char*, uint8_t> implied[] = {
        {"BRK", 0x00}, {"CLC", 0x18}, {"CLD", 0xD8}, {"CLI", 0x58}, {"CLV", 0xB8}, {"DEX", 0xCA},
        {"DEY", 0x88}, {"INX", 0xE8}, {"INY", 0xC8}, {"NOP", 0xEA}, {"PHA", 0x48}, {"PHP", 0x08},
        {"PHX", 0xDA}, {"PHY", 0x5A}, {"PLA", 0x68}, {"PLP", 0x28}, {"PLX", 0xFA}, {"PLY", 0x7A},
        {"RTI", 0x40}, {"RTS", 0x60}, {"SEC", 0x38}, {"SED", 0xF8}, {"SEI", 0x78}, {"TAX", 0xAA},
        {"TAY", 0xA8}, {"TSX", 0xBA}, {"TXA", 0x8A}, {"TXS", 0x9A}, {"TYA", 0x98},
        {"WAI", 0xCB}, {"STP", 0xDB},
    };
    for (auto& [m, op] : implied) cases.push_back({std::string("\t") + m, {op}});
    // relative: a branch to its own address has displacement -2
    const std::pair<const char*, uint8_t> branches[] = {
        {"BCC", 0x90}, {"BCS", 0xB0}, {"BEQ", 0xF0}, {"BMI", 0x30}, {"BNE", 0xD0},
        {"BPL", 0x10}, {"BRA", 0x80}, {"BVC", 0x50}, {"BVS", 0x70},
    };
    for (auto& [m, op] : branches) cases.push_back({std::string("\t") + m + "\t*", {op, 0xFE}});
    // jumps
    cases.push_back({"\tJMP\t$1234", {0x4C, 0x34, 0x12}});
    cases.push_back({"\tJMP\t($1234)", {0x6C, 0x34, 0x12}});
    cases.push_back({"\tJMP\t($1234,X)", {0x7C, 0x34, 0x12}});
    cases.push_back({"\tJSR\t$1234", {0x20, 0x34, 0x12}});
    // bit instructions: opcode plus 10 hex times the bit number
    for (int n = 0; n < 8; ++n) {
        uint8_t k = static_cast<uint8_t>(n << 4);
        std::string bit = std::to_string(n);
        cases.push_back({"\tBBR\t" + bit + ",$12,*", {static_cast<uint8_t>(0x0F + k), 0x12, 0xFD}});
        cases.push_back({"\tBBS\t" + bit + ",$12,*", {static_cast<uint8_t>(0x8F + k), 0x12, 0xFD}});
        cases.push_back({"\tRMB\t" + bit + ",$20", {static_cast<uint8_t>(0x07 + k), 0x20}});
        cases.push_back({"\tSMB\t" + bit + ",$20", {static_cast<uint8_t>(0x87 + k), 0x20}});
    }
    return cases;
}

TEST(OpcodeTable, EveryModeOfEveryMnemonic) {
    std::vector<Case> cases = all_cases();
    // One program holding every line; each line's bytes follow the previous one's.
    std::string source;
    std::vector<uint8_t> expected;
    for (const Case& c : cases) {
        source += c.line + "\n";
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    }
    std::string out;
    std::vector<uint8_t> got = assemble_bytes(source, &out);
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    ASSERT_EQ(hex(got), hex(expected));
}

// The same lines one at a time, so that a wrong form is named directly.
TEST(OpcodeTable, EachLineAlone) {
    for (const Case& c : all_cases()) EXPECT_EQ(hex(assemble_bytes(c.line)), hex(c.bytes)) << c.line;
}

// A public 65C02 assembler that assembles the same lines for comparison.
struct Peer {
    const char* program;
    const char* prelude;  // selects the W65C02S and origin 0
    const char* command;  // run in the folder: reads peer.s, writes the raw bytes to peer.bin
    bool bit_number_in_mnemonic;  // writes BBR 3,zp,target as BBR3 zp,target
    bool bare_accumulator;        // writes ASL A as ASL
};

const Peer kPeers[] = {
    {"64tass", "\t* = $0000\n", "64tass --mw65c02 -q -b -o peer.bin peer.s", false, false},
    {"acme", "\t!cpu w65c02\n\t* = $0000\n", "acme -f plain -o peer.bin peer.s", true, true},
};

// One corpus line in the peer's spelling.
std::string PeerLine(const Peer& peer, const std::string& line) {
    size_t tab = line.find('\t', 1);
    if (tab == std::string::npos) return line;
    std::string mnemonic = line.substr(1, tab - 1), operand = line.substr(tab + 1);
    bool bit_op = mnemonic == "BBR" || mnemonic == "BBS" || mnemonic == "RMB" || mnemonic == "SMB";
    if (peer.bit_number_in_mnemonic && bit_op) return "\t" + mnemonic + operand.substr(0, 1) + "\t" + operand.substr(2);
    if (peer.bare_accumulator && operand == "A") return "\t" + mnemonic;
    return line;
}

bool PeerInstalled(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Every line of the corpus, WAI and STP among them, gives the same bytes from
// tvx6502 and from each peer that is installed.
TEST(OpcodeTable, AgreesWithPeerAssemblers) {
    std::vector<Case> cases = all_cases();
    std::string source;
    for (const Case& c : cases) source += c.line + "\n";
    std::string out;
    std::vector<uint8_t> ours = assemble_bytes(source, &out);
    ASSERT_EQ(out.find("Error"), std::string::npos) << out;
    int compared = 0;
    for (const Peer& peer : kPeers) {
        if (!PeerInstalled(peer.program)) continue;
        AsmFolder folder;
        std::string text = peer.prelude;
        for (const Case& c : cases) text += PeerLine(peer, c.line) + "\n";
        folder.Write("peer.s", text);
        std::string command = "cd '" + folder.path("") + "' && " + peer.command + " >peer.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << peer.program << " failed; see " << folder.path("peer.log");
        EXPECT_EQ(hex(folder.Read("peer.bin")), hex(ours)) << peer.program;
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "neither 64tass nor acme is installed";
}

TEST(OpcodeTable, ReservedWordsInAnyCase) {
    EXPECT_EQ(hex(assemble_bytes("\tasl a")), "0A");
    EXPECT_EQ(hex(assemble_bytes("\tlda ($12),y")), "B1 12");
    EXPECT_EQ(hex(assemble_bytes("\tLdX $10,y")), "B6 10");
}

// Each bit edit of the operand grammars gives the addressing mode that the
// CPUs' opcode table names for the byte it forms (from the zero-page or the
// absolute form the address chose), and the encoder lets an opcode leave
// only when the profile has it in that mode.
TEST(InstructionEncoder, EachEditGivesTheModeOfTheByteItForms) {
    struct EditCase {
        const char* mnemonic;
        bool absolute;  // the address chose the absolute form before the edits
        std::vector<OpcodeEdit> edits;
    };
    const EditCase cases[] = {
        {"LDA", false, {kToIndirectX}},                         // (zp,X)
        {"LDA", false, {kToIndirectX, kToIndirect}},            // (zp)
        {"LDA", false, {kToIndirectX, kToIndirect, kToIndirectY}},  // (zp),Y
        {"LDA", true, {kToAbsoluteX}},  {"LDA", true, {kToAbsoluteY}},
        {"LDA", false, {kToIndexed}},   {"LDX", false, {kToIndexed}},  // zp,X and zp,Y by the register
        {"ASL", true, {kToIndexed}},    {"LDX", true, {kToIndexed}},   // abs,X and abs,Y
        {"JMP", true, {kToJumpIndirect}}, {"JMP", true, {kToJumpIndirect, kToJumpIndirectX}},
        {"STZ", true, {kToStzAbsoluteX}},
    };
    for (const EditCase& c : cases) {
        const Mnemonic* m = nullptr;
        for (const Mnemonic& k : Mnemonics())
            if (k.name == c.mnemonic) m = &k;
        ASSERT_NE(m, nullptr) << c.mnemonic;
        SymbolRecord record;
        record.value = static_cast<int32_t>(m->word);
        InstructionEncoder enc;
        enc.Start(&record);
        const InstructionGroup group = GroupOf(m->word);
        if (c.absolute && group == InstructionGroup::StoreZero) enc.SetOpcode(SecondOpcode(m->word));
        else if (c.absolute && group != InstructionGroup::Jump) enc.SetOpcode(enc.Opcode() | 0x08);
        for (const OpcodeEdit& edit : c.edits) {
            enc.AddressMode(!c.absolute && edit.gives != cpu::Mode::IndirectX);
            enc.Edit(ModifyArg(ReservedId::None, edit));
        }
        const cpu::Opcode& row = cpu::kOpcodes[enc.Opcode()];
        EXPECT_EQ(row.mnemonic, c.mnemonic) << c.mnemonic;
        EXPECT_EQ(cpu::ModeName(enc.mode), cpu::ModeName(row.mode)) << c.mnemonic << " " << hex({enc.Opcode()});
        EXPECT_TRUE(enc.Allows(enc.Opcode(), enc.mode)) << c.mnemonic;
    }
}

TEST(InstructionEncoder, TheProfileDecidesWhichOpcodesLeave) {
    InstructionEncoder enc;  // the default profile, W65C02S, has every opcode the kit emits
    EXPECT_TRUE(enc.Allows(0x64, cpu::Mode::ZeroPage));    // STZ zp
    EXPECT_TRUE(enc.Allows(0xCB, cpu::Mode::Implied));     // WAI
    EXPECT_FALSE(enc.Allows(0x64, cpu::Mode::Absolute));   // edits that disagree with the table
    enc.profile = cpu::Profile::Nmos6502;
    EXPECT_FALSE(enc.Allows(0x64, cpu::Mode::ZeroPage));
    EXPECT_TRUE(enc.Allows(0xA5, cpu::Mode::ZeroPage));    // LDA zp
    enc.profile = cpu::Profile::Cmos65C02;
    EXPECT_TRUE(enc.Allows(0x64, cpu::Mode::ZeroPage));
    EXPECT_FALSE(enc.Allows(0x07, cpu::Mode::ZeroPage));   // RMB0: R65C02 and W65C02S
    EXPECT_FALSE(enc.Allows(0xCB, cpu::Mode::Implied));    // WAI: W65C02S
}

}  // namespace
}  // namespace tvx::testing
