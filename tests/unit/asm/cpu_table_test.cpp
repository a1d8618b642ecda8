// The assembler against the CPUs' opcode table (cpu/opcode_table.h): every
// mnemonic written in every addressing mode assembles exactly where the table
// has that opcode in the W65C02S profile, today's instruction set, and gives
// the table's opcode.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "asm_harness.h"
#include "cpu/opcode_table.h"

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

}  // namespace
}  // namespace tvx::testing
