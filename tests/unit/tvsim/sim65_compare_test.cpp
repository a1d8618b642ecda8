// The CPU core against sim65, the simulator of cc65, as an independent model:
// random streams of documented instructions with safe addresses, each ended
// by a tail that writes the registers, the flags, page zero, the stack and a
// data block through sim65's write hook and exits with A. Both simulators run
// the same program file; the bytes written, the exit status and the cycle
// count must agree.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cpu/disassemble.h"
#include "cpu/opcode_table.h"
#include "scratch_folder.h"
#include "tvsim/machine.h"

#include <sys/wait.h>

namespace tvsim {
namespace {

using cpu::Mode;
using cpu::Profile;

// The memory of a test program.
constexpr uint16_t kCode = 0x0200;         // prologue, stream, tail
constexpr uint16_t kPointers = 0x0080;     // eight pointers into the data block
constexpr uint16_t kParamSp = 0x00F0;      // sim65's parameter stack pointer
constexpr uint16_t kParamStack = 0x0F00;   // the write hook's parameters
constexpr uint16_t kRegisters = 0x0F80;    // A, X, Y, P, S after the stream
constexpr uint16_t kData = 0x1000;         // $1000-$11FF: absolute and indirect data
constexpr uint16_t kDataSize = 0x200;
constexpr uint16_t kImageEnd = kData + kDataSize;
constexpr uint16_t kWriteHook = 0xFFF7, kExitHook = 0xFFF9;
constexpr int kStreams = 150;           // per profile
constexpr int kInstructions = 120;      // per stream

// A program image from address 0 and what the tail writes.
struct Program {
    std::vector<uint8_t> image = std::vector<uint8_t>(kImageEnd, 0);
    uint16_t stream_end = 0;
    size_t written = 0x200 + 5 + kDataSize;  // the bytes the tail writes
};

// Builds programs from a fixed seed; the generator's draws are plain
// mt19937 words, so every platform builds the same programs.
class StreamBuilder {
public:
    StreamBuilder(Profile profile, uint32_t seed) : random_(seed) {
        for (int op = 0; op < 256; ++op) {
            const cpu::Opcode& row = cpu::kOpcodes[static_cast<size_t>(op)];
            if (!cpu::InProfile(static_cast<uint8_t>(op), profile)) continue;
            // No control flow but forward branches: no BRK, JMP, JSR, RTS, RTI,
            // and none of what sim65 2.19 lacks (the bit instructions, WAI, STP).
            if (op == 0x00 || op == 0x20 || op == 0x40 || op == 0x60 || row.mnemonic == "JMP") continue;
            if (row.mode == Mode::ZeroPageRelative || op == 0xCB || op == 0xDB) continue;
            // Decimal mode is compared over every operand on its own (below):
            // the streams run with D clear, without SED and PLP.
            if (op == 0xF8 || op == 0x28) continue;
            // Where sim65 2.19 and the data sheets disagree (the kit follows the
            // data sheets; machine_test.cpp checks these there): ROL a,X ($3E)
            // runs on its 6502 as a two-byte instruction, and on its 65C02 in 7
            // cycles, or 6 with a wrong result when the address crosses a page.
            if (op == 0x3E) continue;
            // Its 65C02 takes 7 cycles for ASL, LSR and ROR a,X at some
            // addresses within a page and 6 for crossing ones (data sheet: 6,
            // and 7 when crossing), and BIT # sets N and V from the operand
            // (data sheet: Z only).
            if (cpu::IsCmos(profile) && (op == 0x1E || op == 0x5E || op == 0x7E || op == 0x89)) continue;
            if (row.mode == Mode::Immediate) immediates_.push_back(static_cast<uint8_t>(op));
            opcodes_.push_back(static_cast<uint8_t>(op));
        }
    }

    // A program of count instructions (kInstructions by default).
    Program Build(int count = kInstructions) {
        Program program;
        image_ = &program.image;
        at_ = kCode;
        // page zero, the pointers and the data block at random
        for (uint16_t a = 0; a < 0x80; ++a) (*image_)[a] = Byte();
        for (size_t i = 0; i < 8; ++i) {
            // Some pointers near the end of a page, so that indexing crosses it.
            uint16_t target = static_cast<uint16_t>(kData + (i < 3 ? 0xC0 + Draw(0x40) : Draw(0x100)));
            (*image_)[kPointers + 2 * i] = static_cast<uint8_t>(target);
            (*image_)[kPointers + 2 * i + 1] = static_cast<uint8_t>(target >> 8);
        }
        for (uint16_t a = kData; a < kImageEnd; ++a) (*image_)[a] = Byte();
        // prologue: the stack, then random registers and flags (D among them)
        Emit({0xA2, 0xFF, 0x9A});                     // LDX #$FF; TXS
        Emit({0xA9, static_cast<uint8_t>(Byte() & ~0x08), 0x48, 0x28});  // LDA #p; PHA; PLP, with D clear
        Emit({0xA9, Byte(), 0xA2, Byte(), 0xA0, Byte()});
        for (int i = 0; i < count; ++i) Instruction();
        program.stream_end = at_;
        Tail();
        return program;
    }

private:
    uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
    uint8_t Byte() { return static_cast<uint8_t>(random_()); }
    void Emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) (*image_)[at_++] = b;
    }
    // An index register set to a value before an indexed instruction.
    void LoadIndex(bool y, uint8_t value) { Emit({static_cast<uint8_t>(y ? 0xA0 : 0xA2), value}); }

    // One random instruction whose addresses stay in page zero's $00-$7F,
    // the data block or the stack; indexes are loaded just before.
    void Instruction() {
        const uint8_t op = opcodes_[Draw(static_cast<uint32_t>(opcodes_.size()))];
        used_[op] = true;
        const cpu::Opcode& row = cpu::kOpcodes[op];
        // sim65 2.19's taken branch adds the page-crossing cycle when the
        // branch itself ends in the next page; the data sheets count from the
        // next instruction. No branch straddles a page here.
        while (row.mode == Mode::Relative && (at_ & 0xFF) >= 0xFE) Emit({0xEA});
        const uint8_t zp_target = static_cast<uint8_t>(Draw(0x80));
        const uint16_t data_target = static_cast<uint16_t>(kData + Draw(kDataSize));
        const uint8_t index = Byte();
        const uint8_t pointer = static_cast<uint8_t>(kPointers + 2 * Draw(8));
        switch (row.mode) {
        case Mode::Implied:
        case Mode::Accumulator: Emit({op}); break;
        case Mode::Immediate: Emit({op, Byte()}); break;
        case Mode::ZeroPage: Emit({op, zp_target}); break;
        case Mode::ZeroPageX:
        case Mode::ZeroPageY:  // the base wraps round page zero to the target
            LoadIndex(row.mode == Mode::ZeroPageY, index);
            Emit({op, static_cast<uint8_t>(zp_target - index)});
            break;
        case Mode::Absolute: Emit({op, static_cast<uint8_t>(data_target), static_cast<uint8_t>(data_target >> 8)}); break;
        case Mode::AbsoluteX:
        case Mode::AbsoluteY: {
            LoadIndex(row.mode == Mode::AbsoluteY, index);
            const uint16_t base = static_cast<uint16_t>(data_target - index);
            Emit({op, static_cast<uint8_t>(base), static_cast<uint8_t>(base >> 8)});
            break;
        }
        case Mode::IndirectX:
            LoadIndex(false, index);
            Emit({op, static_cast<uint8_t>(pointer - index)});
            break;
        case Mode::IndirectY:
            LoadIndex(true, index);
            Emit({op, pointer});
            break;
        case Mode::ZeroPageIndirect: Emit({op, pointer}); break;
        case Mode::Relative: {
            // Forward over a two-byte instruction, or to the next one.
            const bool over = Draw(2) != 0;
            Emit({op, static_cast<uint8_t>(over ? 2 : 0)});
            if (over) Emit({immediates_[Draw(static_cast<uint32_t>(immediates_.size()))], Byte()});
            break;
        }
        default: ADD_FAILURE() << "no operand for " << row.mnemonic; break;
        }
    }

    // A call of sim65's write hook for file 1 with a buffer and a count.
    void Write(uint16_t buffer, uint16_t count) {
        Emit({0xA9, static_cast<uint8_t>(kParamStack), 0x85, static_cast<uint8_t>(kParamSp),  // the stack pointer
              0xA9, static_cast<uint8_t>(kParamStack >> 8), 0x85, static_cast<uint8_t>(kParamSp + 1)});
        const uint8_t params[4] = {static_cast<uint8_t>(buffer), static_cast<uint8_t>(buffer >> 8), 1, 0};
        for (int i = 0; i < 4; ++i) {
            const uint16_t to = static_cast<uint16_t>(kParamStack + i);
            Emit({0xA9, params[i], 0x8D, static_cast<uint8_t>(to), static_cast<uint8_t>(to >> 8)});
        }
        Emit({0xA9, static_cast<uint8_t>(count), 0xA2, static_cast<uint8_t>(count >> 8), 0x20,
              static_cast<uint8_t>(kWriteHook), static_cast<uint8_t>(kWriteHook >> 8)});
    }

    // The registers, the flags and S to memory, then page zero with the stack,
    // the registers and the data block out through the hook, and the exit with A.
    void Tail() {
        constexpr uint8_t lo = static_cast<uint8_t>(kRegisters), hi = static_cast<uint8_t>(kRegisters >> 8);
        Emit({0x08, 0x8D, lo, hi, 0x8E, static_cast<uint8_t>(lo + 1), hi, 0x8C, static_cast<uint8_t>(lo + 2), hi,
              0x68, 0x8D, static_cast<uint8_t>(lo + 3), hi, 0xBA, 0x8E, static_cast<uint8_t>(lo + 4), hi,
              0xA2, 0xFF, 0x9A, 0xD8});  // PHP; STA; STX; STY; PLA; STA; TSX; STX; LDX #$FF; TXS; CLD
        Write(0x0000, 0x200);
        Write(kRegisters, 5);
        Write(kData, kDataSize);
        Emit({0xAD, lo, hi, 0x20, static_cast<uint8_t>(kExitHook), static_cast<uint8_t>(kExitHook >> 8)});
    }

public:
    // The opcodes of the profile that no stream has used so far.
    std::vector<uint8_t> Unused() const {
        std::vector<uint8_t> unused;
        for (uint8_t op : opcodes_)
            if (!used_[op]) unused.push_back(op);
        return unused;
    }

    std::mt19937 random_;

private:
    std::vector<uint8_t> opcodes_, immediates_;
    std::array<bool, 256> used_{};
    std::vector<uint8_t>* image_ = nullptr;
    uint16_t at_ = 0;
};

// What a run gave: the bytes written, the exit status and the cycles as
// sim65 counts them.
struct Outcome {
    std::vector<uint8_t> written;
    int status = -1;
    uint64_t cycles = 0;
    std::string failure;  // a run that did not reach the exit
};

// sim65's program file: "sim65", version 2, the CPU, the parameter stack
// pointer, load and reset addresses, then the image.
std::vector<uint8_t> Sim65File(const Program& program, Profile profile) {
    std::vector<uint8_t> file = {'s', 'i', 'm', '6', '5', 2, static_cast<uint8_t>(profile == Profile::Nmos6502 ? 0 : 1),
                                 static_cast<uint8_t>(kParamSp), 0x00, 0x00, static_cast<uint8_t>(kCode),
                                 static_cast<uint8_t>(kCode >> 8)};
    file.insert(file.end(), program.image.begin(), program.image.end());
    return file;
}

// The program on sim65 -c: its standard output is the bytes written and then
// the line "N cycles".
Outcome RunSim65(const tvkit_test::ScratchFolder& folder, const Program& program, Profile profile) {
    folder.Write("p.sim", Sim65File(program, profile));
    const std::string command = "cd '" + folder.folder().string() + "' && '" TVKIT_SIM65 "' -c p.sim >out 2>err";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::vector<uint8_t> out = folder.ReadBytes("out");
    // The tail writes a fixed number of bytes; the count follows them.
    const size_t size = program.written;
    const std::string rest = out.size() >= size ? std::string(out.begin() + static_cast<std::ptrdiff_t>(size), out.end()) : "";
    const size_t digits = rest.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || rest.substr(digits) != " cycles\n") {
        outcome.failure = "sim65 wrote " + std::to_string(out.size()) + " bytes: " + folder.ReadText("err");
        return outcome;
    }
    outcome.cycles = std::stoull(rest.substr(0, digits));
    outcome.written.assign(out.begin(), out.begin() + static_cast<long>(size));
    return outcome;
}

// The same program on the core, with sim65's write and exit hooks as sim65
// 2.19 performs them: a JSR to the write hook costs its 6 cycles and the
// return none; the JSR to the exit hook is not counted.
Outcome RunCore(const Program& program, Profile profile) {
    auto machine = std::make_unique<Machine>();
    machine->profile = profile;
    std::copy(program.image.begin(), program.image.end(), machine->mem.begin());
    machine->pc = kCode;
    machine->watch[kWriteHook] = kWatchHook;
    machine->watch[kExitHook] = kWatchHook;
    Outcome outcome;
    auto word = [&](uint16_t at) { return static_cast<uint16_t>(machine->mem[at] | (machine->mem[static_cast<uint16_t>(at + 1)] << 8)); };
    for (;;) {
        const StopReason reason = machine->Run(10'000'000);
        if (reason != StopReason::Hook) {
            outcome.failure = "stopped by " + std::to_string(static_cast<int>(reason)) + " at " + std::to_string(machine->pc);
            return outcome;
        }
        if (machine->pc == kExitHook) {
            outcome.status = machine->a;
            outcome.cycles = machine->cycles - 6;
            return outcome;
        }
        // write(file, buffer, count): the parameters come off the parameter stack first
        const uint16_t sp = word(kParamSp);
        const uint16_t buffer = word(sp);
        machine->mem[kParamSp] = static_cast<uint8_t>(sp + 4);
        machine->mem[kParamSp + 1] = static_cast<uint8_t>((sp + 4) >> 8);
        const uint16_t count = static_cast<uint16_t>(machine->a | (machine->x << 8));
        for (uint16_t i = 0; i < count; ++i) outcome.written.push_back(machine->mem[static_cast<uint16_t>(buffer + i)]);
        // and the return
        const uint8_t low = machine->mem[0x100 | ++machine->s];
        const uint8_t high = machine->mem[0x100 | ++machine->s];
        machine->pc = static_cast<uint16_t>((low | (high << 8)) + 1);
    }
}

// The stream as text, for a failure message.
std::string Listing(const Program& program, Profile profile) {
    std::string text;
    for (uint16_t at = kCode; at < program.stream_end;) {
        cpu::Instruction ins = cpu::Disassemble(std::span<const uint8_t>(program.image).subspan(at), at, profile);
        char address[8];
        std::snprintf(address, sizeof address, "%04X ", at);
        text += address + ins.text + "\n";
        at = static_cast<uint16_t>(at + ins.length);
    }
    return text;
}

// The program of the first count instructions of a stream.
Program builder_prefix(const StreamBuilder& builder, const std::mt19937& before, int count) {
    StreamBuilder again = builder;
    again.random_ = before;
    return again.Build(count);
}

void CompareWithSim65(Profile profile, uint32_t seed) {
    tvkit_test::ScratchFolder folder;
    StreamBuilder builder(profile, seed);
    int failures = 0;
    for (int i = 0; i < kStreams && failures < 3; ++i) {
        const std::mt19937 before = builder.random_;
        const Program program = builder.Build();
        const Outcome theirs = RunSim65(folder, program, profile);
        const Outcome ours = RunCore(program, profile);
        ASSERT_EQ(theirs.failure, "") << Listing(program, profile);
        ASSERT_EQ(ours.failure, "");
        auto agree = [](const Outcome& x, const Outcome& y) {
            return x.written == y.written && x.status == y.status && x.cycles == y.cycles;
        };
        if (!agree(ours, theirs)) {
            ++failures;
            // The shortest stream of the same start that differs names the instruction.
            int shortest = kInstructions;
            for (int count = 0; count < kInstructions; ++count) {
                StreamBuilder again = builder;
                again.random_ = before;
                const Program prefix = again.Build(count);
                if (!agree(RunCore(prefix, profile), RunSim65(folder, prefix, profile))) {
                    shortest = count;
                    break;
                }
            }
            std::string differences;
            for (size_t b = 0; b < ours.written.size() && b < theirs.written.size(); ++b) {
                if (ours.written[b] == theirs.written[b]) continue;
                // the order of the tail's writes: $0000-$01FF, A X Y P S, the data block
                const size_t address = b < 0x200 ? b : b < 0x205 ? kRegisters + (b - 0x200) : kData + (b - 0x205);
                differences += " $" + std::to_string(address) + ": ours " + std::to_string(ours.written[b]) +
                               " sim65 " + std::to_string(theirs.written[b]) + ";";
            }
            ADD_FAILURE() << cpu::ProfileName(profile) << " stream " << i << ": status " << ours.status << "/"
                          << theirs.status << ", cycles " << ours.cycles << "/" << theirs.cycles << ", bytes "
                          << ours.written.size() << "/" << theirs.written.size() << differences
                          << "; the first " << shortest << " instructions differ already:\n"
                          << Listing(builder_prefix(builder, before, shortest), profile);
        }
    }
    // Every opcode the streams may use was compared, most of them many times.
    if (failures == 0) {
        EXPECT_EQ(builder.Unused(), std::vector<uint8_t>{});
    }
}

bool HaveSim65() { return std::string(TVKIT_SIM65).size() > 0; }

// ---- decimal mode against sim65 ----

constexpr uint16_t kResults = 0x4000;  // A and P of each sum, 32 KiB

// A program that adds (ADC) or subtracts (SBC) with D set, for the
// accumulators from first to first+63, every operand and one carry, storing A
// and P of each at $4000, and writes them out through the hook.
Program DecimalProgram(uint8_t opcode, uint8_t first, bool carry) {
    Program program;
    program.image.assign(kResults + 0x8000, 0);
    program.written = 0x8000;
    std::vector<uint8_t> code = {
        0xA2, 0xFF, 0x9A,                    // LDX #$FF; TXS
        0xA9, first, 0x85, 0xF8,             // LDA #first; STA $F8: the accumulator
        0xA9, 0x00, 0x85, 0xF9,              // LDA #0; STA $F9: the operand
        0x85, 0xFA, 0xA9, 0x40, 0x85, 0xFB,  // STA $FA; LDA #$40; STA $FB: the pointer
        // loop ($0211):
        0xA9, static_cast<uint8_t>(0x38 | (carry ? 1 : 0)), 0x48, 0x28,  // LDA #D|C; PHA; PLP
        0xA5, 0xF8, opcode, 0xF9, 0x08,      // LDA $F8; ADC/SBC $F9; PHP
        0xA0, 0x00, 0x91, 0xFA, 0x68, 0xC8, 0x91, 0xFA,  // LDY #0; STA ($FA),Y; PLA; INY; STA ($FA),Y
        0xE6, 0xFA, 0xE6, 0xFA, 0xD0, 0x02, 0xE6, 0xFB,  // the pointer += 2
        0xE6, 0xF9, 0xD0, 0xE3,              // INC $F9; BNE loop
        0xE6, 0xF8, 0xA5, 0xF8, 0xC9, static_cast<uint8_t>(first + 64), 0xD0, 0xDB,  // INC $F8; CMP #first+64; BNE loop
        0xD8,                                // CLD
    };
    std::copy(code.begin(), code.end(), program.image.begin() + kCode);
    // the write of the results and the exit, as the streams' tail makes them
    uint16_t at = static_cast<uint16_t>(kCode + code.size());
    auto emit = [&](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) program.image[at++] = b;
    };
    emit({0xA9, 0x00, 0x85, 0xF0, 0xA9, 0x0F, 0x85, 0xF1,                    // the parameter stack at $0F00
          0xA9, 0x00, 0x8D, 0x00, 0x0F, 0xA9, 0x40, 0x8D, 0x01, 0x0F,        // buffer $4000
          0xA9, 0x01, 0x8D, 0x02, 0x0F, 0xA9, 0x00, 0x8D, 0x03, 0x0F,        // file 1
          0xA9, 0x00, 0xA2, 0x80, 0x20, 0xF7, 0xFF,                          // count $8000; JSR write
          0xA9, 0x00, 0x20, 0xF9, 0xFF});                                    // exit 0
    program.stream_end = at;
    return program;
}

// Whether a byte is two decimal digits.
bool IsDecimal(uint8_t value) { return (value & 0x0F) <= 9 && (value >> 4) <= 9; }

// Decimal ADC and SBC over every accumulator, operand and carry on both
// simulators, with the cycles of each program. Where sim65 2.19 and the data
// sheets disagree, the kit follows the data sheets (the formulas of
// machine_test.cpp's DecimalModeOverEveryOperand):
// - SBC, on both parts: sim65's result differs for some decimal operands
//   (0 - 0 with a borrow gives $99, as here, but with C set), and its N, V, Z
//   and C differ for about half of them.
// - ADC on its 65C02: N and Z come from the binary sum, as on the NMOS part;
//   the W65C02S sets them from the decimal result.
// So with decimal numbers on both sides, ADC gives the same A and C on both
// simulators, and the same N, V and Z on the NMOS part; SBC is compared by
// its cycles only.
TEST(Sim65Comparison, DecimalMode) {
    if (!HaveSim65()) GTEST_SKIP() << "sim65 (cc65) is not installed: the comparison with sim65 is skipped";
    tvkit_test::ScratchFolder folder;
    for (Profile profile : {Profile::Nmos6502, Profile::Cmos65C02}) {
        int differ = 0;
        for (uint8_t opcode : {uint8_t{0x65}, uint8_t{0xE5}}) {
            for (bool carry : {false, true}) {
                for (int first = 0; first < 256; first += 64) {
                    const Program program = DecimalProgram(opcode, static_cast<uint8_t>(first), carry);
                    const Outcome theirs = RunSim65(folder, program, profile);
                    const Outcome ours = RunCore(program, profile);
                    ASSERT_EQ(theirs.failure, "");
                    ASSERT_EQ(ours.failure, "");
                    ASSERT_EQ(ours.written.size(), theirs.written.size());
                    EXPECT_EQ(ours.cycles, theirs.cycles) << cpu::ProfileName(profile) << " " << int(opcode);
                    if (opcode != 0x65) continue;
                    const uint8_t compared = profile == Profile::Nmos6502 ? 0xFF : 0x01;  // P, or C alone
                    for (size_t i = 0; i < ours.written.size(); i += 2) {
                        const uint8_t a = static_cast<uint8_t>(static_cast<size_t>(first) + i / 512), b = static_cast<uint8_t>(i / 2 % 256);
                        if (!IsDecimal(a) || !IsDecimal(b)) continue;
                        if (ours.written[i] == theirs.written[i] &&
                            ((ours.written[i + 1] ^ theirs.written[i + 1]) & compared) == 0)
                            continue;
                        if (++differ <= 5)
                            ADD_FAILURE() << cpu::ProfileName(profile) << " ADC " << int(a) << "," << int(b)
                                          << " carry " << carry << ": ours A=" << int(ours.written[i])
                                          << " P=" << int(ours.written[i + 1]) << ", sim65 A=" << int(theirs.written[i])
                                          << " P=" << int(theirs.written[i + 1]);
                    }
                }
            }
        }
        EXPECT_EQ(differ, 0) << cpu::ProfileName(profile);
    }
}

TEST(Sim65Comparison, Nmos6502Streams) {
    if (!HaveSim65()) GTEST_SKIP() << "sim65 (cc65) is not installed: the comparison with sim65 is skipped";
    CompareWithSim65(Profile::Nmos6502, 6502);
}

TEST(Sim65Comparison, Cmos65C02Streams) {
    if (!HaveSim65()) GTEST_SKIP() << "sim65 (cc65) is not installed: the comparison with sim65 is skipped";
    CompareWithSim65(Profile::Cmos65C02, 65002);
}

}  // namespace
}  // namespace tvsim
