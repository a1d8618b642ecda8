// Writes one generated 65C02 program twice: as tvx6502 source and, with the same
// opcodes, labels and data, in 64tass syntax, for the assembler benchmark.
//
//   bench_gen_asm <folder> <lines> [--no-macros | --macro-heavy | --include-heavy]
//
// --no-macros writes every macro call out as the lines it expands to (for assemblers
// without macros yet; the program's bytes are the same). --macro-heavy makes every
// unit one that calls a macro (ADDW or the repeat block RINC, DELAY as before), so
// that about half of the assembled lines come from expansions; --include-heavy puts
// 20 units into each INCLUDE file instead of 2000 (500 files at 10^5 lines).
//
// tvx6502 files: prog.asm, which INCLUDEs part000.lib, part001.lib, ...
// 64tass files:  prog64.s, which .includes p64_000.s, p64_001.s, ...
// The program is absolute: each part starts again at $1000 (a part of
// --include-heavy at one of 56 places from $1000), so every part fits in the 64 KiB
// address space. Prints "lines bytes symbols" of the tvx6502 files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/generator.h"

namespace {

using bench::numbered;
const auto hex = bench::HexByte;
using bench::save;
using namespace std::string_literals;

constexpr long kLinesPerUnit = 10;
constexpr size_t label_room = 6;  // the label L00000 in front of an indented line
constexpr long kUnitsPerPart = 2000;  // about 40 KiB of code per part
constexpr long kUnitsPerSmallPart = 20;  // --include-heavy
constexpr int kZeroPageWords = 16;

// The same program text in both syntaxes, one file pair at a time.
struct Writer {
    std::string tvx, tass;
    long tvx_lines = 0;
    // Appends one line in each syntax.
    bool macros = true;  // false: macro calls are written out as their expansions
    bool macro_heavy = false;  // every unit calls a macro
    std::string label;   // put in front of the next line, then cleared
    void line(const std::string& a, const std::string& b) {
        if (!label.empty()) {
            tvx += label + ":";
            tass += label + " ";
            label.clear();
            tvx += a.substr(std::min(a.size(), label_room + 1));
            tass += b.substr(std::min(b.size(), label_room));
        } else {
            tvx += a;
            tass += b;
        }
        tvx += '\n';
        tass += '\n';
        ++tvx_lines;
    }
    // Appends a line that only the tvx6502 text has.
    void TvxOnly(const std::string& a) {
        tvx += a;
        tvx += '\n';
        ++tvx_lines;
    }
    // Appends a line that only the 64tass text has.
    void TassOnly(const std::string& b) {
        tass += b;
        tass += '\n';
    }
};

// Label of unit i.
std::string label(long i) { return numbered("L", i, 5); }

// Zero-page word k.
std::string zp(long k) { return "ZP"s + std::to_string(k % kZeroPageWords); }

// An instruction line: mnemonic and operand in tvx6502 and 64tass forms.
std::string ins(const std::string& op, const std::string& arg = "") {
    return arg.empty() ? "        "s + op : "        "s + op + std::string(8 - op.size(), ' ') + arg;
}

// Equates and macro definitions at the top of the main file.
void WriteHeader(Writer& w) {
    w.line("; generated benchmark program", "; generated benchmark program");
    w.TassOnly("        .cpu \"r65c02\"");
    for (int k = 0; k < kZeroPageWords; ++k)
        w.line("ZP"s + std::to_string(k) + "    EQU     "s + hex(0x10 + 2 * k),
               "ZP"s + std::to_string(k) + "    =       "s + hex(0x10 + 2 * k));
    if (!w.macros) return;
    // ADDW: 16-bit add of two zero-page words.
    w.line("ADDW    MACRO   DST,SRC", "ADDW    .macro  dst,src");
    const char* addw[][2] = {{"CLC", ""}, {"LDA", "DST"}, {"ADC", "SRC"}, {"STA", "DST"},
                             {"LDA", "DST+1"}, {"ADC", "SRC+1"}, {"STA", "DST+1"}};
    for (auto& row : addw) {
        std::string a = row[1], t = row[1];
        if (!a.empty()) {
            std::string p = a.substr(0, 3), rest = a.substr(3);
            a = "#"s + p + "#"s + rest;
            t = "\\"s + std::string(p == "DST" ? "dst" : "src") + rest;
        }
        w.line(ins(row[0], a), ins(row[0], t));
    }
    w.line("        ENDM", "        .endm");
    // DELAY: a counted loop with a label of its own in every expansion.
    w.line("DELAY   MACRO   N", "DELAY   .macro  n");
    w.TvxOnly("        LOCAL   LP");
    w.line(ins("LDX", "\\##N#"), ins("LDX", "#\\n"));
    w.line("#LP#:   DEX", "lp      DEX");
    w.line(ins("BNE", "#LP#"), ins("BNE", "lp"));
    w.line("        ENDM", "        .endm");
    // RINC: a repeat block that increments a zero-page byte COUNT times.
    w.line("RINC    REPT    V", "RINC    .macro  n,v");
    w.TassOnly("        .rept   \\n");
    w.line(ins("INC", "#V#"), ins("INC", "\\v"));
    w.TassOnly("        .endrept");
    w.line("        ENDM", "        .endm");
}

// Target of a forward reference from unit i (a later unit, else an earlier one).
long forward(long i, long units) {
    long f = i + 1 + (i * 7919) % 50;
    return f < units ? f : i / 2;
}

// One unit of ten tvx6502 lines with one label; kinds rotate for a mixed opcode set.
void WriteUnit(Writer& w, long i, long units, bool last_in_part) {
    const std::string L = label(i), F = label(forward(i, units));
    const std::string B = label(i > 0 ? i - 1 : 0);
    // The label shares the unit's first line, in front of its first statement.
    w.label = L;
    int kind = static_cast<int>(i % 8);
    if (kind == 4 && (i / 8) % 5 != 0) kind = 0;  // the LOCAL macro only every 40th unit
    if (w.macro_heavy && kind != 4) kind = i % 2 ? 1 : 3;  // ADDW or RINC
    switch (kind) {
    case 0:
    case 6:
        w.line(ins("LDA", zp(i)), ins("LDA", zp(i)));
        w.line(ins("CLC"), ins("CLC"));
        w.line(ins("ADC", "#"s + hex(i)), ins("ADC", "#"s + hex(i)));
        w.line(ins("STA", zp(i + 1)), ins("STA", zp(i + 1)));
        w.line(ins("LDX", "#"s + hex(i % 7 + 1)), ins("LDX", "#"s + hex(i % 7 + 1)));
        w.line(ins("LDA", B + ",X"), ins("LDA", B + ",X"));
        w.line(ins("JSR", F), ins("JSR", F));
        w.line(ins("DEX"), ins("DEX"));
        break;
    case 1:
        if (w.macros) {
            w.line(ins("ADDW", zp(i) + ","s + zp(i + 3)), ins("#ADDW", zp(i) + ","s + zp(i + 3)));
        } else {
            const std::string d = zp(i), s = zp(i + 3);
            for (const auto& [op, arg] : {std::pair{"CLC"s, ""s}, {"LDA"s, d}, {"ADC"s, s}, {"STA"s, d},
                                          {"LDA"s, d + "+1"}, {"ADC"s, s + "+1"}, {"STA"s, d + "+1"}})
                w.line(ins(op, arg), ins(op, arg));
        }
        w.line(ins("LDY", "#"s + hex(i % 200)), ins("LDY", "#"s + hex(i % 200)));
        w.line(ins("STA", "("s + zp(i + 2) + "),Y"), ins("STA", "("s + zp(i + 2) + "),Y"));
        w.line(ins("LDA", "("s + zp(i + 5) + ")"), ins("LDA", "("s + zp(i + 5) + ")"));
        w.line(ins("STZ", zp(i + 1)), ins("STZ", zp(i + 1)));
        w.line(ins("ROL", "A"), ins("ROL", "A"));
        w.line(ins("BBR", "3,"s + zp(i) + ","s + L), ins("BBR", "3,"s + zp(i) + ","s + L));
        w.line(ins("BIT", B), ins("BIT", B));
        break;
    case 2:
        w.line(ins("DB", std::to_string(i % 256) + ","s + std::to_string(i * 3 % 256) + ",0"),
               ins(".byte", std::to_string(i % 256) + ","s + std::to_string(i * 3 % 256) + ",0"));
        w.line(ins("DW", L + ","s + F), ins(".word", L + ","s + F));
        w.line(ins("DB", "'HELLO WORLD'"), ins(".text", "\"HELLO WORLD\""));
        w.line(ins("DW", std::to_string(i * 7 % 65536)), ins(".word", std::to_string(i * 7 % 65536)));
        w.line(ins("DB", "HIGH "s + F + ",LOW "s + F), ins(".byte", ">"s + F + ",<"s + F));
        w.line(ins("DW", B + "+2,"s + F + "-1"), ins(".word", B + "+2,"s + F + "-1"));
        w.line(ins("DB", "'T',"s + std::to_string(i % 10)), ins(".byte", "'T',"s + std::to_string(i % 10)));
        w.line(ins("DW", "0"), ins(".word", "0"));
        break;
    case 3:
        if (w.macros) {
            w.line(ins("RINC", std::to_string(i % 3 + 1) + ","s + zp(i)),
                   ins("#RINC", std::to_string(i % 3 + 1) + ","s + zp(i)));
        } else {
            for (long k = 0; k <= i % 3; ++k) w.line(ins("INC", zp(i)), ins("INC", zp(i)));
        }
        w.line(ins("LDA", F + ",Y"), ins("LDA", F + ",Y"));
        w.line(ins("STA", B), ins("STA", B));
        w.line(ins("TSB", zp(i + 4)), ins("TSB", zp(i + 4)));
        w.line(ins("SMB", "2,"s + zp(i + 4)), ins("SMB", "2,"s + zp(i + 4)));
        w.line(ins("PHX"), ins("PHX"));
        w.line(ins("PLY"), ins("PLY"));
        w.line(ins("CPX", "#1"), ins("CPX", "#1"));
        break;
    case 4:
        if (w.macros) {
            w.line(ins("DELAY", std::to_string(i % 9 + 1)), ins("#DELAY", std::to_string(i % 9 + 1)));
        } else {
            const std::string n = "#"s + std::to_string(i % 9 + 1), loop = "D"s + label(i).substr(1);
            w.line(ins("LDX", n), ins("LDX", n));
            w.line(loop + ":  DEX", loop + "   DEX");
            w.line(ins("BNE", loop), ins("BNE", loop));
        }
        w.line(ins("INC", "A"), ins("INC", "A"));
        w.line(ins("LDA", "("s + zp(i) + ",X)"), ins("LDA", "("s + zp(i) + ",X)"));
        w.line(ins("EOR", F), ins("EOR", F));
        w.line(ins("AND", "#"s + hex(i * 5)), ins("AND", "#"s + hex(i * 5)));
        w.line(ins("ORA", zp(i + 7) + ",X"), ins("ORA", zp(i + 7) + ",X"));
        w.line(ins("SEC"), ins("SEC"));
        w.line(ins("SBC", B + ",X"), ins("SBC", B + ",X"));
        break;
    case 5:
        w.line(ins("LDX", zp(i) + ",Y"), ins("LDX", zp(i) + ",Y"));
        w.line(ins("STX", zp(i + 1) + ",Y"), ins("STX", zp(i + 1) + ",Y"));
        w.line(ins("LDY", F + ",X"), ins("LDY", F + ",X"));
        w.line(ins("STY", zp(i + 2)), ins("STY", zp(i + 2)));
        w.line(ins("JMP", "("s + F + ")"), ins("JMP", "("s + F + ")"));
        w.line(ins("JMP", "("s + B + ",X)"), ins("JMP", "("s + B + ",X)"));
        w.line(ins("ASL", B), ins("ASL", B));
        w.line(ins("CMP", "#"s + hex(i)), ins("CMP", "#"s + hex(i)));
        break;
    default:  // 7
        w.line(ins("LSR", zp(i)), ins("LSR", zp(i)));
        w.line(ins("ROR", zp(i) + ",X"), ins("ROR", zp(i) + ",X"));
        w.line(ins("TRB", B), ins("TRB", B));
        w.line(ins("CPY", zp(i + 1)), ins("CPY", zp(i + 1)));
        w.line(ins("STZ", B + ",X"), ins("STZ", B + ",X"));
        w.line(ins("PHA"), ins("PHA"));
        w.line(ins("PLA"), ins("PLA"));
        w.line(ins("JSR", F), ins("JSR", F));
        break;
    }
    // Backward into the unit's own first byte, forward to the next unit.
    if (kind == 2) {
        w.line(ins("DB", "0"), ins(".byte", "0"));
    } else {
        w.line(ins("BNE", L), ins("BNE", L));
    }
    if (last_in_part) {
        w.line(ins("NOP"), ins("NOP"));
    } else {
        w.line(ins("BEQ", label(i + 1)), ins("BEQ", label(i + 1)));
    }
}

}  // namespace

// Writes the program of about the given number of tvx6502 lines into the folder.
int main(int argc, char** argv) {
    const std::string shape = argc == 4 ? argv[3] : "";
    if ((argc != 3 && argc != 4) ||
        (argc == 4 && shape != "--no-macros" && shape != "--macro-heavy" && shape != "--include-heavy")) {
        std::cerr << "usage: bench_gen_asm <folder> <lines> [--no-macros | --macro-heavy | --include-heavy]\n";
        return 2;
    }
    const bool macros = shape != "--no-macros";
    const bool macro_heavy = shape == "--macro-heavy";
    const long units_per_part = shape == "--include-heavy" ? kUnitsPerSmallPart : kUnitsPerPart;
    const std::string dir = argv[1];
    const long want = std::atol(argv[2]);
    Writer main_file;
    main_file.macros = macros;
    WriteHeader(main_file);
    const long header = main_file.tvx_lines + 2;  // END and a trailing comment
    long units = static_cast<long>(static_cast<double>(want - header) /
                                   (kLinesPerUnit + 1.0 / static_cast<double>(units_per_part)));
    if (units < 2) units = 2;
    const long parts = (units + units_per_part - 1) / units_per_part;
    long lines = 0, bytes = 0;
    for (long p = 0; p < parts; ++p) {
        const std::string tvx_name = numbered("part", p, 3), tass_name = numbered("p64_", p, 3) + ".s";
        main_file.line(ins("INCLUDE", "'" + tvx_name + "'"), ins(".include", "\"" + tass_name + "\""));
        Writer part;
        part.macros = macros;
        part.macro_heavy = macro_heavy;
        // A small part (at most about 600 bytes) starts at one of 56 places 768 bytes
        // apart, so that the image holds more than the last part's bytes.
        const long origin = units_per_part == kUnitsPerPart ? 0x1000 : 0x1000 + (p % 56) * 0x300;
        const std::string org = "$"s + hex(origin >> 8).substr(1) + "00";
        part.line(ins("ORG", org), "        *=      "s + org);
        const long first = p * units_per_part;
        const long end = std::min(units, first + units_per_part);
        for (long i = first; i < end; ++i) WriteUnit(part, i, units, i + 1 == end);
        save(dir + "/"s + tvx_name + ".lib", part.tvx);
        save(dir + "/"s + tass_name, part.tass);
        lines += part.tvx_lines;
        bytes += static_cast<long>(part.tvx.size());
    }
    main_file.line(ins("END", label(0)), "; end");
    main_file.line("; end of program", "; end of program");
    save(dir + "/prog.asm", main_file.tvx);
    save(dir + "/prog64.s", main_file.tass);
    lines += main_file.tvx_lines;
    bytes += static_cast<long>(main_file.tvx.size());
    // Symbols: unit labels, zero-page words, three macros, one local per DELAY call.
    const long delays = (units + 39) / 40;
    std::cout << lines << " " << bytes << " " << units + kZeroPageWords + (macros ? 3 : 0) + delays << "\n";
    return 0;
}
