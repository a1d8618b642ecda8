/*
 * Formats the machine's state as one line of text in padded columns. The shorter TraceLine
 * disassembles the bytes at the PC and passes the text to the longer one, which adds the cycle
 * count, label, registers and FlagLetters.
 */
#include "tvsim/trace.h"

#include <array>
#include <cstdio>

#include "cpu/disassemble.h"

namespace tvsim {

std::string FlagLetters(uint8_t p) {
    static constexpr char kLetters[] = "NV-BDIZC";
    std::string text(8, '-');
    for (int i = 0; i < 8; ++i) {
        const bool set = p & (0x80 >> i);
        char c = kLetters[i];
        if (c != '-' && !set) c = static_cast<char>(c + 32);
        text[static_cast<size_t>(i)] = c;
    }
    return text;
}

std::string TraceLine(const Machine& m, const LabelTable& labels) {
    // Three bytes are read whatever the instruction's length; the casts wrap from $FFFF to $0000.
    std::array<uint8_t, 3> bytes{m.mem[m.pc], m.mem[uint16_t(m.pc + 1)], m.mem[uint16_t(m.pc + 2)]};
    cpu::AddressNamer namer;
    if (!labels.empty()) namer = [&labels](uint16_t address) { return labels.NameOf(address); };
    return TraceLine(m, labels, cpu::Disassemble(bytes, m.pc, m.profile, namer).text);
}

std::string TraceLine(const Machine& m, const LabelTable& labels, std::string_view what) {
    char head[40];
    std::snprintf(head, sizeof head, "%12llu  $%04X ", static_cast<unsigned long long>(m.cycles), m.pc);
    std::string line = head;
    std::string where = labels.NameOf(m.pc);
    line += where;
    // Pads but never cuts: a 20-character label shifts the rest right by four.
    if (where.size() < 16) line.append(16 - where.size(), ' ');
    line += ' ';
    line += what;
    if (what.size() < 24) line.append(24 - what.size(), ' ');
    char regs[64];
    std::snprintf(regs, sizeof regs, " A=%02X X=%02X Y=%02X S=%02X P=", m.a, m.x, m.y, m.s);
    line += regs;
    line += FlagLetters(m.p);
    line += '\n';
    return line;
}

}  // namespace tvsim
