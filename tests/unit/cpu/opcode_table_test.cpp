// The opcode table against the data sheets' figures and against 64tass, the
// public assembler whose CPU names the profiles follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/opcode_table.h"
#include "scratch_folder.h"

namespace cpu {
namespace {

constexpr Profile kProfiles[] = {Profile::Nmos6502, Profile::Cmos65C02, Profile::R65C02, Profile::W65C02S};

int CountInProfile(Profile profile) {
    int count = 0;
    for (int op = 0; op < 256; ++op) count += InProfile(static_cast<uint8_t>(op), profile);
    return count;
}

// The NMOS part documents 151 opcodes; the 65C02 adds 27, the bit
// instructions 32 more, and the W65C02S WAI and STP.
TEST(OpcodeTable, OpcodesPerProfile) {
    EXPECT_EQ(CountInProfile(Profile::Nmos6502), 151);
    EXPECT_EQ(CountInProfile(Profile::Cmos65C02), 178);
    EXPECT_EQ(CountInProfile(Profile::R65C02), 210);
    EXPECT_EQ(CountInProfile(Profile::W65C02S), 212);
    // Each profile holds the one before it.
    for (int op = 0; op < 256; ++op) {
        for (int p = 1; p < kProfileCount; ++p)
            if (InProfile(static_cast<uint8_t>(op), kProfiles[p - 1])) {
                EXPECT_TRUE(InProfile(static_cast<uint8_t>(op), kProfiles[p])) << op;
            }
    }
}

// Every row is self-consistent: its length follows its mode, NMOS cycles exist
// exactly where the NMOS part has the opcode, undocumented rows are NOPs, and
// every CMOS opcode takes at least one cycle.
TEST(OpcodeTable, RowsAreConsistent) {
    for (int i = 0; i < 256; ++i) {
        const Opcode& op = kOpcodes[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(op.length, 1 + OperandBytes(op.mode));
        EXPECT_EQ(op.cycles_nmos != 0, InProfile(static_cast<uint8_t>(i), Profile::Nmos6502));
        EXPECT_GE(op.cycles_cmos, 1);
        EXPECT_EQ((op.flags & kUndocumented) != 0, op.profiles == 0);
        if (op.profiles == 0) {
            EXPECT_EQ(op.mnemonic, "NOP");
        }
        EXPECT_EQ((op.flags & kBranch) != 0, op.mode == Mode::Relative || op.mode == Mode::ZeroPageRelative);
    }
    // Column 3, 7, B and F opcodes a CMOS profile lacks run as one-byte, one-cycle NOPs.
    EXPECT_EQ(&Executed(0x07, Profile::Cmos65C02), &kNop1);
    EXPECT_EQ(&Executed(0xCB, Profile::R65C02), &kNop1);
    EXPECT_EQ(&Executed(0xCB, Profile::W65C02S), &kOpcodes[0xCB]);
    EXPECT_EQ(&Executed(0x5C, Profile::Cmos65C02), &kOpcodes[0x5C]);
}

// Names: 64tass's spelling, read in any case.
TEST(OpcodeTable, ProfileNames) {
    for (Profile p : kProfiles) EXPECT_EQ(ParseProfile(ProfileName(p)), p);
    EXPECT_EQ(ParseProfile("w65c02s"), Profile::W65C02S);
    EXPECT_EQ(ParseProfile("r65C02"), Profile::R65C02);
    EXPECT_EQ(ParseProfile("6502"), Profile::Nmos6502);
    EXPECT_EQ(ParseProfile("6510"), std::nullopt);
    EXPECT_EQ(ParseProfile(""), std::nullopt);
    EXPECT_EQ(ParseProfile("65C02 "), std::nullopt);
    EXPECT_EQ(ProfileName(kDefaultProfile), "W65C02S");
    EXPECT_EQ(ModeName(Mode::IndirectY), "(zero page),Y");
    EXPECT_EQ(ModeName(Mode::ZeroPageRelative), "zero page,relative");
}

// The cycle figures where the parts differ or a footnote applies, as the
// MOS MCS6500 and the WDC W65C02S data sheets give them.
TEST(OpcodeTable, CyclesFromTheDataSheets) {
    struct Case {
        uint8_t opcode;
        uint8_t nmos, cmos;  // cycles (0: not on the NMOS part)
        uint8_t flags;       // the footnotes: page crossing, branch, decimal mode
    };
    const Case cases[] = {
        {0x00, 7, 7, 0},                                // BRK
        {0x6C, 5, 6, 0},                                // JMP (a): the 65C02 fixes the page wrap with a cycle
        {0x7C, 0, 6, 0},                                // JMP (a,X)
        {0x1E, 7, 6, kPageCrossCmos},                   // ASL a,X: 6+1 on the 65C02s
        {0x5E, 7, 6, kPageCrossCmos},                   // LSR a,X
        {0xDE, 7, 7, 0},                                // DEC a,X: 7 on both
        {0xFE, 7, 7, 0},                                // INC a,X
        {0xBD, 4, 4, kPageCrossNmos | kPageCrossCmos},  // LDA a,X
        {0xB1, 5, 5, kPageCrossNmos | kPageCrossCmos},  // LDA (zp),Y
        {0xB2, 0, 5, 0},                                // LDA (zp)
        {0x91, 6, 6, 0},                                // STA (zp),Y: no extra cycle for stores
        {0x9D, 5, 5, 0},                                // STA a,X
        {0x3C, 0, 4, kPageCrossCmos},                   // BIT a,X
        {0x6D, 4, 4, kDecimalCmos},                     // ADC a: +1 in decimal mode on the 65C02s
        {0xF9, 4, 4, kPageCrossNmos | kPageCrossCmos | kDecimalCmos},  // SBC a,Y
        {0xD0, 2, 2, kBranch},                          // BNE
        {0x80, 0, 2, kBranch},                          // BRA: always taken, 3 or 4
        {0x0F, 0, 5, kBranch},                          // BBR0
        {0x07, 0, 5, 0},                                // RMB0
        {0x04, 0, 5, 0},                                // TSB zp
        {0x1C, 0, 6, 0},                                // TRB a
        {0x9E, 0, 5, 0},                                // STZ a,X
        {0xCB, 0, 3, 0},                                // WAI
        {0xDB, 0, 3, 0},                                // STP
        {0x5A, 0, 3, 0},                                // PHY
        {0xFA, 0, 4, 0},                                // PLX
        {0x40, 6, 6, 0},                                // RTI
        {0x20, 6, 6, 0},                                // JSR
        {0x02, 0, 2, kUndocumented},                    // NOP #: 2 bytes, 2 cycles
        {0x44, 0, 3, kUndocumented},                    // NOP zp
        {0x54, 0, 4, kUndocumented},                    // NOP zp,X
        {0x5C, 0, 8, kUndocumented},                    // NOP a: 3 bytes, 8 cycles
        {0xDC, 0, 4, kUndocumented},                    // NOP a
        {0x03, 0, 1, kUndocumented},                    // NOP: 1 byte, 1 cycle
    };
    for (const Case& c : cases) {
        const Opcode& op = kOpcodes[c.opcode];
        EXPECT_EQ(op.cycles_nmos, c.nmos) << int(c.opcode);
        EXPECT_EQ(op.cycles_cmos, c.cmos) << int(c.opcode);
        EXPECT_EQ(op.flags, c.flags) << int(c.opcode);
    }
    EXPECT_EQ(kOpcodes[0x5C].length, 3);
    EXPECT_EQ(kOpcodes[0x54].length, 2);
    EXPECT_EQ(kOpcodes[0x0B].length, 1);
}

// ---- against 64tass ----

// The operand of a mode in 64tass's spelling; @b and @w force the size, so
// that 64tass never picks another mode than the one asked for.
std::string PeerOperand(Mode mode) {
    switch (mode) {
    case Mode::Implied: return "";
    case Mode::Accumulator: return "a";
    case Mode::Immediate: return "#$12";
    case Mode::ZeroPage: return "@b $12";
    case Mode::ZeroPageX: return "@b $12,x";
    case Mode::ZeroPageY: return "@b $12,y";
    case Mode::Absolute: return "@w $1234";
    case Mode::AbsoluteX: return "@w $1234,x";
    case Mode::AbsoluteY: return "@w $1234,y";
    case Mode::Indirect: return "($1234)";
    case Mode::IndirectX: return "($12,x)";
    case Mode::IndirectY: return "($12),y";
    case Mode::ZeroPageIndirect: return "($12)";
    case Mode::AbsoluteIndirectX: return "($1234,x)";
    case Mode::Relative: return "*+$12";
    case Mode::ZeroPageRelative: return "$12,*+$13";
    }
    return "";
}

// The bytes the table gives for the form PeerOperand writes, at address $1000.
std::vector<uint8_t> TableBytes(uint8_t opcode) {
    const Opcode& op = kOpcodes[opcode];
    std::vector<uint8_t> bytes{opcode};
    switch (OperandBytes(op.mode)) {
    case 0: break;
    case 1: bytes.push_back(op.mode == Mode::Relative ? 0x10 : 0x12); break;
    default:
        if (op.mode == Mode::ZeroPageRelative) bytes.insert(bytes.end(), {0x12, 0x10});
        else bytes.insert(bytes.end(), {0x34, 0x12});
    }
    return bytes;
}

struct PeerLine {
    std::string text;
    int opcode;  // the table's opcode for this mnemonic and mode in the profile, or -1
};

// Every mnemonic with every mode it could be written with: the branch modes
// only for branches, the implied form only where no accumulator form reads
// the same way (64tass takes a bare ASL as ASL A), and the zero-page indirect
// forms only where no absolute indirect form reads the same way (64tass takes
// JMP ($12) as JMP ($0012), since @b cannot stand inside the parentheses).
std::vector<PeerLine> Matrix(Profile profile) {
    std::set<std::string_view> mnemonics, branches, accumulators, jumps;
    for (const Opcode& op : kOpcodes) {
        if (op.profiles == 0) continue;
        mnemonics.insert(op.mnemonic);
        if (op.flags & kBranch) branches.insert(op.mnemonic);
        if (op.mode == Mode::Accumulator) accumulators.insert(op.mnemonic);
        if (op.mode == Mode::Indirect) jumps.insert(op.mnemonic);
    }
    std::vector<PeerLine> lines;
    for (std::string_view m : mnemonics) {
        for (int i = 0; i < kModeCount; ++i) {
            Mode mode = static_cast<Mode>(i);
            bool branch_mode = mode == Mode::Relative || mode == Mode::ZeroPageRelative;
            if (branch_mode != (branches.count(m) != 0)) continue;
            if (mode == Mode::Implied && accumulators.count(m)) continue;
            if ((mode == Mode::ZeroPageIndirect || mode == Mode::IndirectX) && jumps.count(m)) continue;
            int opcode = -1;
            for (int op = 0; op < 256; ++op) {
                const Opcode& row = kOpcodes[static_cast<size_t>(op)];
                if (row.mnemonic == m && row.mode == mode && InProfile(static_cast<uint8_t>(op), profile)) opcode = op;
            }
            // The bit instructions are written with the bit number as the
            // first operand, and 64tass takes no @b or @w after it.
            std::string operand = PeerOperand(mode);
            if (m.size() == 4 && operand.compare(0, 1, "@") == 0) operand = operand.substr(3);
            std::string text = m.size() == 4 ? std::string(m.substr(0, 3)) + " " + m[3] + "," + operand
                                             : std::string(m) + (operand.empty() ? "" : " " + operand);
            lines.push_back({text, opcode});
        }
    }
    return lines;
}

const char* PeerOption(Profile profile) {
    switch (profile) {
    case Profile::Nmos6502: return "--m6502";
    case Profile::Cmos65C02: return "--m65c02";
    case Profile::R65C02: return "--mr65c02";
    case Profile::W65C02S: return "--mw65c02";
    }
    return "";
}

// The forms 64tass accepts of its own that no data sheet lists: BRK with a
// signature byte (BRK is one byte to the kit; the CPU skips the next byte),
// LDX A and LDY A for TAX and TAY, and NOP with an operand for opcodes the
// parts leave undocumented (the NMOS part's among them).
bool PeerExtra(const std::string& text) {
    return text == "BRK #$12" || text == "LDX a" || text == "LDY a" || text.compare(0, 4, "NOP ") == 0;
}

// Each line alone at $1000, so a rejected line is told by its line number:
// line 2n+2 holds the n-th line of the matrix.
std::string PeerSource(const std::vector<PeerLine>& lines) {
    std::string source;
    for (const PeerLine& line : lines) source += "\t* = $1000\n\t" + line.text + "\n";
    return source;
}

// The matrix of each profile: 64tass accepts exactly the lines the table has,
// and gives the same bytes for each.
TEST(OpcodeTable, AgreesWith64tass) {
    if (std::system("command -v 64tass >/dev/null 2>&1") != 0) GTEST_SKIP() << "64tass is not installed";
    for (Profile profile : kProfiles) {
        SCOPED_TRACE(std::string(ProfileName(profile)));
        std::vector<PeerLine> lines = Matrix(profile);
        tvkit_test::ScratchFolder folder;
        folder.Write("all.s", PeerSource(lines));
        std::string run = "cd '" + folder.folder().string() + "' && 64tass " + PeerOption(profile) +
                          " -q -b -o all.bin all.s >all.log 2>&1";
        (void)std::system(run.c_str());
        // The lines 64tass refuses, by the line numbers of its errors.
        std::set<size_t> refused;
        std::istringstream log(folder.ReadText("all.log"));
        const std::string prefix = "all.s:";
        for (std::string text; std::getline(log, text);) {
            if (text.compare(0, prefix.size(), prefix) != 0 || text.find(": error") == std::string::npos) continue;
            refused.insert((std::stoul(text.substr(prefix.size())) - 2) / 2);
        }
        // The bytes of the lines it accepts, from the listing of those lines
        // alone: ".1000", a tab, the bytes, tabs, the monitor's text, a tab and
        // the source line. A word 64tass does not know as a mnemonic is a label
        // and lists no bytes.
        std::vector<PeerLine> kept;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!refused.count(i)) kept.push_back(lines[i]);
        folder.Write("kept.s", PeerSource(kept));
        std::string listed = "cd '" + folder.folder().string() + "' && 64tass " + PeerOption(profile) +
                             " -q -b -o kept.bin -L kept.lst kept.s >kept.log 2>&1";
        ASSERT_EQ(std::system(listed.c_str()), 0) << folder.ReadText("kept.log");
        std::map<std::string, std::vector<uint8_t>> peer;
        std::istringstream listing(folder.ReadText("kept.lst"));
        for (std::string text; std::getline(listing, text);) {
            if (text.empty() || text[0] != '.') continue;
            size_t bytes_at = text.find('\t'), source_at = text.rfind('\t');
            if (bytes_at == std::string::npos || source_at <= bytes_at) continue;
            std::istringstream hex(text.substr(bytes_at + 1, text.find('\t', bytes_at + 1) - bytes_at - 1));
            std::vector<uint8_t> bytes;
            for (std::string pair; hex >> pair;) bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
            peer[text.substr(source_at + 1)] = bytes;
        }
        int agreed = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const PeerLine& line = lines[i];
            auto found = peer.find(line.text);
            const bool accepted = !refused.count(i) && found != peer.end() && !found->second.empty();
            const std::vector<uint8_t> peer_bytes = accepted ? found->second : std::vector<uint8_t>{};
            if (PeerExtra(line.text)) continue;
            if (accepted != (line.opcode >= 0))
                ADD_FAILURE() << line.text << (accepted ? ": 64tass accepts it, the table has no such opcode"
                                                        : ": 64tass refuses it, the table has it");
            if (accepted && line.opcode >= 0) {
                EXPECT_EQ(peer_bytes, TableBytes(static_cast<uint8_t>(line.opcode))) << line.text;
                ++agreed;
            }
        }
        EXPECT_EQ(agreed, CountInProfile(profile)) << "every opcode of the profile is written once";
    }
}

}  // namespace
}  // namespace cpu
