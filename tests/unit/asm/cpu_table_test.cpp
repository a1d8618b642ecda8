// The assembler against the CPUs' opcode table (cpu/opcode_table.h): every
// mnemonic written in every addressing mode assembles exactly where the table
// has that opcode in the W65C02S profile, today's instruction set, and gives
// the table's opcode; and under each CPU profile (-m, .CPU) the assembler
// takes exactly the forms 64tass takes with that profile, with its bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asm_harness.h"
#include "cpu/opcode_table.h"
#include "tests/support/scratch_folder.h"

namespace tvx::testing {
namespace {

using cpu::Mode;

// The operand of a mode in the kit's spelling, at location 0; "<" and ">"
// force the size, so that the assembler never picks another mode.
std::string KitOperand(Mode mode) {
    switch (mode) {
    case Mode::Implied: return "";
    case Mode::Accumulator: return "A";
    case Mode::Immediate: return "#$12";
    case Mode::ZeroPage: return "<$12";
    case Mode::ZeroPageX: return "<$12,X";
    case Mode::ZeroPageY: return "<$12,Y";
    case Mode::Absolute: return ">$1234";
    case Mode::AbsoluteX: return ">$1234,X";
    case Mode::AbsoluteY: return ">$1234,Y";
    case Mode::Indirect: return "($1234)";
    case Mode::IndirectX: return "($12,X)";
    case Mode::IndirectY: return "($12),Y";
    case Mode::ZeroPageIndirect: return "($12)";
    case Mode::AbsoluteIndirectX: return "($1234,X)";
    case Mode::Relative: return "*+$12";
    case Mode::ZeroPageRelative: return "$12,*+$13";
    }
    return "";
}

// The bytes of that operand after the opcode.
std::vector<uint8_t> OperandTail(Mode mode) {
    switch (cpu::OperandBytes(mode)) {
    case 0: return {};
    case 1: return {static_cast<uint8_t>(mode == Mode::Relative ? 0x10 : 0x12)};
    default: return mode == Mode::ZeroPageRelative ? std::vector<uint8_t>{0x12, 0x10} : std::vector<uint8_t>{0x34, 0x12};
    }
}

// The line of one mnemonic in one mode.
struct KitLine {
    std::string text;
    std::string mnemonic;
    Mode mode;
    int opcode;  // the table's opcode for them in the W65C02S profile, or -1
};

std::vector<KitLine> Matrix() {
    std::set<std::string> mnemonics;
    for (const cpu::Opcode& op : cpu::kOpcodes)
        if (op.profiles != 0) mnemonics.insert(std::string(op.mnemonic));
    std::vector<KitLine> lines;
    for (const std::string& m : mnemonics) {
        for (int i = 0; i < cpu::kModeCount; ++i) {
            const Mode mode = static_cast<Mode>(i);
            int opcode = -1;
            for (int op = 0; op < 256; ++op) {
                const cpu::Opcode& row = cpu::kOpcodes[static_cast<size_t>(op)];
                if (row.mnemonic == m && row.mode == mode &&
                    cpu::InProfile(static_cast<uint8_t>(op), cpu::Profile::W65C02S))
                    opcode = op;
            }
            // The bit instructions take the bit number as their first operand.
            std::string operand = KitOperand(mode);
            std::string text = m.size() == 4 ? "\t" + m.substr(0, 3) + "\t" + m[3] + "," + operand
                                             : "\t" + m + (operand.empty() ? "" : "\t" + operand);
            lines.push_back({text, m, mode, opcode});
        }
    }
    return lines;
}

// The numbers of the lines that have an error, from "name: Line n: Error".
std::set<size_t> LinesWithErrors(const std::string& out) {
    std::set<size_t> lines;
    const std::string key = ": Line ";
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1))
        lines.insert(std::stoul(out.substr(at + key.size())));
    return lines;
}

// Every form the table has assembles to the table's bytes; every form the
// assembler takes gives an opcode of that mnemonic which the table has. A form
// that the assembler reads as another mode is no fault: ASL ($1234) is ASL
// with the value ($1234), an address, and LDA *+$12 loads from an address.
TEST(CpuTable, EveryMnemonicInEveryMode) {
    const std::vector<KitLine> lines = Matrix();
    std::string all;
    for (const KitLine& line : lines) all += line.text + "\n";
    std::string out;
    assemble_bytes(all, &out);
    const std::set<size_t> refused = LinesWithErrors(out);
    ASSERT_GT(refused.size(), lines.size() / 2) << out;  // most forms are no instruction
    std::vector<const KitLine*> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!refused.count(i + 1)) {
            kept.push_back(&lines[i]);
        } else if (lines[i].opcode >= 0) {
            ADD_FAILURE() << lines[i].text << ": the assembler refuses it, the table has it";
        }
    }
    std::string source;
    for (const KitLine* line : kept) source += line->text + "\n";
    std::vector<uint8_t> bytes = assemble_bytes(source, &out);
    ASSERT_TRUE(errors_of(out).empty()) << out;
    // Walk the bytes by the table's lengths.
    size_t at = 0;
    int agreed = 0;
    for (const KitLine* line : kept) {
        ASSERT_LT(at, bytes.size()) << line->text;
        const uint8_t opcode = bytes[at];
        const cpu::Opcode& row = cpu::kOpcodes[opcode];
        ASSERT_TRUE(row.mnemonic == line->mnemonic && cpu::InProfile(opcode, cpu::Profile::W65C02S))
            << line->text << ": the assembler gives " << hex({opcode}) << ", which the table calls " << row.mnemonic;
        if (row.mode == line->mode) {
            std::vector<uint8_t> expected{opcode};
            for (uint8_t b : OperandTail(line->mode)) expected.push_back(b);
            ASSERT_LE(at + row.length, bytes.size()) << line->text;
            EXPECT_EQ(hex(std::vector<uint8_t>(bytes.begin() + static_cast<long>(at),
                                               bytes.begin() + static_cast<long>(at + row.length))),
                      hex(expected)) << line->text;
            EXPECT_EQ(static_cast<int>(opcode), line->opcode) << line->text;
            ++agreed;
        } else {
            EXPECT_LT(line->opcode, 0) << line->text << ": assembled as " << cpu::ModeName(row.mode);
        }
        at += row.length;
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(agreed, 212) << "every opcode of the W65C02S once";
}

// ---- each CPU profile against 64tass

// The operand of a mode in 64tass's spelling: the kit's in lower case, with
// @b and @w for "<" and ">" (64tass takes no @b or @w after a bit number).
std::string PeerOperand(Mode mode, bool after_bit) {
    std::string operand = KitOperand(mode);
    for (char& c : operand) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!operand.empty() && (operand[0] == '<' || operand[0] == '>'))
        operand = (after_bit ? "" : operand[0] == '<' ? "@b " : "@w ") + operand.substr(1);
    return operand;
}

// A matrix line in 64tass's spelling; empty where 64tass reads the form as
// another (a bare ASL is ASL A, JMP ($12) is JMP ($0012), a branch takes any
// address as its target) or has forms of its own that no data sheet lists
// (BRK #, LDX A, LDY A, NOP with an operand), which the kit refuses.
std::string PeerText(const KitLine& line) {
    std::set<std::string> branches, accumulators;
    for (const cpu::Opcode& op : cpu::kOpcodes) {
        if (op.flags & cpu::kBranch) branches.insert(std::string(op.mnemonic));
        if (op.mode == Mode::Accumulator) accumulators.insert(std::string(op.mnemonic));
    }
    const std::string& m = line.mnemonic;
    const bool branch_mode = line.mode == Mode::Relative || line.mode == Mode::ZeroPageRelative;
    if (branch_mode != (branches.count(m) != 0)) return "";
    if (line.mode == Mode::Implied && accumulators.count(m)) return "";
    if (m == "JMP" && (line.mode == Mode::ZeroPageIndirect || line.mode == Mode::IndirectX)) return "";
    if ((m == "BRK" || m == "NOP") && line.mode != Mode::Implied) return "";
    if ((m == "LDX" || m == "LDY") && line.mode == Mode::Accumulator) return "";
    const std::string operand = PeerOperand(line.mode, m.size() == 4);
    return m.size() == 4 ? m.substr(0, 3) + " " + m[3] + "," + operand : m + (operand.empty() ? "" : " " + operand);
}

const char* PeerOption(cpu::Profile profile) {
    switch (profile) {
    case cpu::Profile::Nmos6502: return "--m6502";
    case cpu::Profile::Cmos65C02: return "--m65c02";
    case cpu::Profile::R65C02: return "--mr65c02";
    case cpu::Profile::W65C02S: return "--mw65c02";
    }
    return "";
}

// The bytes 64tass gives for each line it accepts (by index), each line alone
// at $1000: the refused ones are found by the line numbers of the errors,
// then the others are listed (".1000", a tab, the bytes, ..., a tab, the
// line). A word 64tass does not know as a mnemonic is a label with no bytes.
std::map<size_t, std::vector<uint8_t>> PeerBytes(const std::vector<std::string>& texts, cpu::Profile profile) {
    tvkit_test::ScratchFolder folder;
    auto source = [&](const std::set<size_t>& left_out) {
        std::string s;
        for (size_t i = 0; i < texts.size(); ++i) s += "\t* = $1000\n\t" + (left_out.count(i) ? ";" : texts[i]) + "\n";
        return s;
    };
    const std::string run = "cd '" + folder.folder().string() + "' && 64tass " + PeerOption(profile) +
                            " -q -b -o all.bin -L all.lst all.s >all.log 2>&1";
    std::set<size_t> refused;
    folder.Write("all.s", source(refused));
    if (std::system(run.c_str()) != 0) {
        std::istringstream log(folder.ReadText("all.log"));
        for (std::string text; std::getline(log, text);)
            if (text.compare(0, 6, "all.s:") == 0 && text.find(": error") != std::string::npos)
                refused.insert((std::stoul(text.substr(6)) - 2) / 2);
        folder.Write("all.s", source(refused));
        EXPECT_EQ(std::system(run.c_str()), 0) << folder.ReadText("all.log");
    }
    std::map<std::string, std::vector<uint8_t>> by_text;
    std::istringstream listing(folder.ReadText("all.lst"));
    for (std::string text; std::getline(listing, text);) {
        if (text.empty() || text[0] != '.') continue;
        size_t bytes_at = text.find('\t'), source_at = text.rfind('\t');
        if (bytes_at == std::string::npos || source_at <= bytes_at) continue;
        std::istringstream pairs(text.substr(bytes_at + 1, text.find('\t', bytes_at + 1) - bytes_at - 1));
        std::vector<uint8_t>& bytes = by_text[text.substr(source_at + 1)];
        for (std::string pair; pairs >> pair;) bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    std::map<size_t, std::vector<uint8_t>> bytes;
    for (size_t i = 0; i < texts.size(); ++i) {
        auto found = by_text.find(texts[i]);
        if (!refused.count(i) && found != by_text.end() && !found->second.empty()) bytes[i] = found->second;
    }
    return bytes;
}

// The bytes the kit lists for each line without an error, by its source text:
// "0000 " then the bytes in ten columns, a blank, and the line.
std::map<std::string, std::vector<uint8_t>> KitBytes(const std::string& listing) {
    std::map<std::string, std::vector<uint8_t>> bytes;
    std::istringstream in(listing);
    for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() <= 16 || text.compare(0, 5, "0000 ") != 0 || text[5] == ' ') continue;
        std::vector<uint8_t>& b = bytes[text.substr(16)];
        for (size_t d = 5; d + 1 < 15 && text[d] != ' '; d += 2)
            b.push_back(static_cast<uint8_t>(std::stoul(text.substr(d, 2), nullptr, 16)));
    }
    return bytes;
}

// Every mnemonic in every mode under each profile, given with -m and with a
// .CPU line: the kit assembles a form in that mode exactly where 64tass with
// the profile's option accepts it, with the same bytes; a form of the table
// that the profile lacks is error 30, never a silent byte.
TEST(CpuTable, EachProfileAgreesWith64tass) {
    if (std::system("command -v 64tass >/dev/null 2>&1") != 0) GTEST_SKIP() << "64tass is not installed";
    const std::vector<KitLine> all = Matrix();
    std::vector<const KitLine*> lines;
    std::vector<std::string> texts;
    for (const KitLine& line : all) {
        std::string text = PeerText(line);
        if (text.empty()) continue;
        lines.push_back(&line);
        texts.push_back(text);
    }
    for (cpu::Profile profile :
         {cpu::Profile::Nmos6502, cpu::Profile::Cmos65C02, cpu::Profile::R65C02, cpu::Profile::W65C02S}) {
        const std::string name(cpu::ProfileName(profile));
        const std::map<size_t, std::vector<uint8_t>> peer = PeerBytes(texts, profile);
        for (bool dotted : {false, true}) {
            SCOPED_TRACE(name + (dotted ? " by .CPU" : " by -m"));
            std::string source = dotted ? "\t.CPU " + name + "\n" : "";
            for (const KitLine* line : lines) source += "\tORG 0\n" + line->text + "\n";
            AsmFolder folder;
            folder.Write("t.asm", source);
            std::vector<std::string> options = {"-r", "-p", folder.path("t.prn")};
            if (!dotted) options.insert(options.end(), {"-m", name});
            RunResult r = folder.run("t.asm", options);
            const std::set<size_t> refused = LinesWithErrors(r.out);
            const std::map<std::string, std::vector<uint8_t>> kit = KitBytes(folder.ReadText("t.prn"));
            size_t agreed = 0;
            for (size_t k = 0; k < lines.size(); ++k) {
                const KitLine& line = *lines[k];
                const size_t number = (dotted ? 2 : 1) + 2 * k + 1;
                auto listed = kit.find(line.text);
                const bool kit_ok = !refused.count(number) && listed != kit.end() && !listed->second.empty() &&
                                    cpu::kOpcodes[listed->second[0]].mode == line.mode;
                auto found = peer.find(k);
                const bool peer_ok = found != peer.end();
                EXPECT_EQ(kit_ok, peer_ok) << line.text << (kit_ok ? ": the kit takes it, 64tass does not"
                                                                   : ": 64tass takes it, the kit does not");
                if (kit_ok && peer_ok) {
                    EXPECT_EQ(hex(listed->second), hex(found->second)) << line.text;
                    ++agreed;
                }
                if (line.opcode >= 0 && !cpu::InProfile(static_cast<uint8_t>(line.opcode), profile)) {
                    EXPECT_NE(r.out.find("Line " + std::to_string(number) + ": Error 30:  \"" +
                                         line.mnemonic.substr(0, 3)), std::string::npos)
                        << line.text << ": no error 30";
                }
            }
            size_t in_profile = 0;
            for (int op = 0; op < 256; ++op) in_profile += cpu::InProfile(static_cast<uint8_t>(op), profile);
            EXPECT_EQ(agreed, in_profile) << "every opcode of the profile once";
        }
    }
}

}  // namespace
}  // namespace tvx::testing
