// The CPU core against the data sheets (MOS MCS6500, WDC W65C02S): one
// instruction at a time with its cycles, the stops and watches of a run, and
// decimal mode over every operand against the published digit formulas.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tvsim/machine.h"

namespace tvsim {
namespace {

using cpu::Profile;
constexpr Profile N = Profile::Nmos6502, C = Profile::Cmos65C02, R = Profile::R65C02, W = Profile::W65C02S;
using Pokes = std::vector<std::pair<uint16_t, uint8_t>>;

struct StepCase {
    const char* what;
    Profile profile;
    uint16_t at;
    std::vector<uint8_t> code;
    Pokes memory;  // set before the step
    uint8_t a, x, y, p;
    StopReason reason;
    uint64_t cycles;
    uint16_t pc;  // after the step
    Pokes expect_memory = {};
    int expect_a = -1, expect_p = -1;  // -1: not checked
};

// The figures of the data sheets' tables and footnotes.
const StepCase kStepCases[] = {
    // indexed reads add a cycle on a page crossing on every part
    {"LDA a,X crossing", N, 0x200, {0xBD, 0xF0, 0x12}, {{0x1300, 0x55}}, 0, 0x10, 0, 0x34, StopReason::None, 5, 0x203, {}, 0x55},
    {"LDA a,X crossing", W, 0x200, {0xBD, 0xF0, 0x12}, {{0x1300, 0x55}}, 0, 0x10, 0, 0x34, StopReason::None, 5, 0x203, {}, 0x55},
    {"LDA a,X within", W, 0x200, {0xBD, 0xF0, 0x12}, {{0x12FF, 0x66}}, 0, 0x0F, 0, 0x34, StopReason::None, 4, 0x203, {}, 0x66},
    {"LDA (zp),Y crossing", N, 0x200, {0xB1, 0x80}, {{0x80, 0xF0}, {0x81, 0x12}, {0x1300, 7}}, 0, 0, 0x10, 0x34, StopReason::None, 6, 0x202, {}, 7},
    {"LDA (zp),Y within", C, 0x200, {0xB1, 0x80}, {{0x80, 0xF0}, {0x81, 0x12}, {0x12F5, 8}}, 0, 0, 0x05, 0x34, StopReason::None, 5, 0x202, {}, 8},
    {"LDX a,Y crossing", R, 0x200, {0xBE, 0xFF, 0x12}, {}, 0, 0, 0x01, 0x34, StopReason::None, 5, 0x203},
    {"STA a,X never adds", N, 0x200, {0x9D, 0xF0, 0x12}, {}, 0x42, 0x10, 0, 0x34, StopReason::None, 5, 0x203, {{0x1300, 0x42}}},
    {"STA (zp),Y never adds", W, 0x200, {0x91, 0x80}, {{0x80, 0xF0}, {0x81, 0x12}}, 0x42, 0, 0x10, 0x34, StopReason::None, 6, 0x202, {{0x1300, 0x42}}},
    // read-modify-write a,X: 7 on the NMOS part; 6 (+1 crossing) for the shifts on the 65C02s
    {"ASL a,X NMOS within", N, 0x200, {0x1E, 0x00, 0x12}, {{0x1201, 0x81}}, 0, 1, 0, 0x34, StopReason::None, 7, 0x203, {{0x1201, 0x02}}, -1, 0x35},
    {"ASL a,X CMOS within", W, 0x200, {0x1E, 0x00, 0x12}, {{0x1201, 0x81}}, 0, 1, 0, 0x34, StopReason::None, 6, 0x203, {{0x1201, 0x02}}, -1, 0x35},
    {"ROR a,X CMOS crossing", C, 0x200, {0x7E, 0xFF, 0x12}, {{0x1300, 0x01}}, 0, 1, 0, 0x34, StopReason::None, 7, 0x203, {{0x1300, 0x00}}, -1, 0x37},
    {"ROL a,X NMOS", N, 0x200, {0x3E, 0x00, 0x12}, {{0x1201, 0x40}}, 0, 1, 0, 0x35, StopReason::None, 7, 0x203, {{0x1201, 0x81}}, -1, 0xB4},
    {"ROL a,X CMOS within", C, 0x200, {0x3E, 0x00, 0x12}, {{0x1201, 0x40}}, 0, 1, 0, 0x35, StopReason::None, 6, 0x203, {{0x1201, 0x81}}, -1, 0xB4},
    {"ROL a,X CMOS crossing", W, 0x200, {0x3E, 0xFF, 0x12}, {{0x1300, 0x40}}, 0, 1, 0, 0x34, StopReason::None, 7, 0x203, {{0x1300, 0x80}}, -1, 0xB4},
    {"LSR a,X CMOS crossing", C, 0x200, {0x5E, 0xFF, 0x12}, {{0x1300, 0x03}}, 0, 1, 0, 0x34, StopReason::None, 7, 0x203, {{0x1300, 0x01}}, -1, 0x35},
    {"INC a,X CMOS within", W, 0x200, {0xFE, 0x00, 0x12}, {{0x1201, 0x7F}}, 0, 1, 0, 0x34, StopReason::None, 7, 0x203, {{0x1201, 0x80}}, -1, 0xB4},
    {"BIT a,X CMOS crossing", W, 0x200, {0x3C, 0xFF, 0x12}, {{0x1300, 0xC0}}, 0x01, 1, 0, 0x34, StopReason::None, 5, 0x203, {}, -1, 0xF6},
    // zero-page indexing and pointers stay in page zero
    {"LDA zp,X wraps", N, 0x200, {0xB5, 0xF0}, {{0x0010, 0x99}}, 0, 0x20, 0, 0x34, StopReason::None, 4, 0x202, {}, 0x99},
    {"LDA (zp,X) wraps", W, 0x200, {0xA1, 0xFF}, {{0x00FF, 0x34}, {0x0000, 0x12}, {0x1234, 0x77}}, 0, 0, 0, 0x34, StopReason::None, 6, 0x202, {}, 0x77},
    {"LDA (zp) wraps", W, 0x200, {0xB2, 0xFF}, {{0x00FF, 0x34}, {0x0000, 0x12}, {0x1234, 0x78}}, 0, 0, 0, 0x34, StopReason::None, 5, 0x202, {}, 0x78},
    // branches: 2, +1 taken, +1 more into another page
    {"BNE not taken", N, 0x200, {0xD0, 0x10}, {}, 0, 0, 0, 0x36, StopReason::None, 2, 0x202},
    {"BNE taken", N, 0x200, {0xD0, 0x10}, {}, 0, 0, 0, 0x34, StopReason::None, 3, 0x212},
    {"BNE taken into the next page", N, 0x2F0, {0xD0, 0x20}, {}, 0, 0, 0, 0x34, StopReason::None, 4, 0x312},
    {"BNE taken into the page before", W, 0x200, {0xD0, 0xF0}, {}, 0, 0, 0, 0x34, StopReason::None, 4, 0x1F2},
    {"BNE at the end of a page to the next instruction", N, 0x2FE, {0xD0, 0x00}, {}, 0, 0, 0, 0x34, StopReason::None, 3, 0x300},
    {"BRA", C, 0x200, {0x80, 0x10}, {}, 0, 0, 0, 0x34, StopReason::None, 3, 0x212},
    {"BRA into the next page", W, 0x2FD, {0x80, 0x10}, {}, 0, 0, 0, 0x34, StopReason::None, 4, 0x30F},
    // the bit instructions of the R65C02 and W65C02S
    {"RMB3", R, 0x200, {0x37, 0x12}, {{0x12, 0xFF}}, 0, 0, 0, 0x34, StopReason::None, 5, 0x202, {{0x12, 0xF7}}},
    {"SMB7", W, 0x200, {0xF7, 0x12}, {{0x12, 0x00}}, 0, 0, 0, 0x34, StopReason::None, 5, 0x202, {{0x12, 0x80}}, -1, 0x34},
    {"BBR0 taken", W, 0x200, {0x0F, 0x12, 0x10}, {{0x12, 0xFE}}, 0, 0, 0, 0x34, StopReason::None, 6, 0x213},
    {"BBR0 not taken", W, 0x200, {0x0F, 0x12, 0x10}, {{0x12, 0x01}}, 0, 0, 0, 0x34, StopReason::None, 5, 0x203},
    {"BBS7 taken into the next page", R, 0x2F0, {0xFF, 0x12, 0x20}, {{0x12, 0x80}}, 0, 0, 0, 0x34, StopReason::None, 7, 0x313},
    // what the 65C02 (no bit instructions) and the R65C02 (no WAI, STP) do with those opcodes: 1-byte NOPs
    {"RMB0 on the 65C02", C, 0x200, {0x07, 0x12}, {{0x12, 0xFF}}, 0, 0, 0, 0x34, StopReason::None, 1, 0x201, {{0x12, 0xFF}}},
    {"BBS0 on the 65C02", C, 0x200, {0x8F, 0x12, 0x10}, {}, 0, 0, 0, 0x34, StopReason::None, 1, 0x201},
    {"WAI on the R65C02", R, 0x200, {0xCB}, {}, 0, 0, 0, 0x34, StopReason::None, 1, 0x201},
    {"STP on the 65C02", C, 0x200, {0xDB}, {}, 0, 0, 0, 0x34, StopReason::None, 1, 0x201},
    // the 65C02s' NOPs for undefined opcodes, with their widths and cycles
    {"NOP #", W, 0x200, {0x02, 0xFF}, {}, 0, 0, 0, 0x34, StopReason::None, 2, 0x202},
    {"NOP zp", C, 0x200, {0x44, 0xFF}, {}, 0, 0, 0, 0x34, StopReason::None, 3, 0x202},
    {"NOP zp,X", R, 0x200, {0xF4, 0xFF}, {}, 0, 0, 0, 0x34, StopReason::None, 4, 0x202},
    {"NOP a ($5C)", W, 0x200, {0x5C, 0x34, 0x12}, {}, 0, 0, 0, 0x34, StopReason::None, 8, 0x203},
    {"NOP a ($DC)", W, 0x200, {0xDC, 0x34, 0x12}, {}, 0, 0, 0, 0x34, StopReason::None, 4, 0x203},
    {"NOP ($0B)", W, 0x200, {0x0B}, {}, 0, 0, 0, 0x34, StopReason::None, 1, 0x201},
    // the NMOS part stops on an opcode it lacks, before it
    {"STZ on the NMOS part", N, 0x200, {0x64, 0x12}, {}, 0, 0, 0, 0x34, StopReason::Unknown, 0, 0x200},
    {"$02 on the NMOS part", N, 0x200, {0x02}, {}, 0, 0, 0, 0x34, StopReason::Unknown, 0, 0x200},
    {"$FF on the NMOS part", N, 0x200, {0xFF, 0x12, 0x00}, {}, 0, 0, 0, 0x34, StopReason::Unknown, 0, 0x200},
    // WAI and STP of the W65C02S
    {"WAI", W, 0x200, {0xCB}, {}, 0, 0, 0, 0x34, StopReason::Wai, 3, 0x201},
    {"STP", W, 0x200, {0xDB}, {}, 0, 0, 0, 0x34, StopReason::Stp, 3, 0x200},
    // JMP (a): the NMOS part reads the high byte from the start of the page
    {"JMP ($10FF) NMOS", N, 0x200, {0x6C, 0xFF, 0x10}, {{0x10FF, 0x34}, {0x1000, 0x12}, {0x1100, 0x56}}, 0, 0, 0, 0x34, StopReason::None, 5, 0x1234},
    {"JMP ($10FF) CMOS", C, 0x200, {0x6C, 0xFF, 0x10}, {{0x10FF, 0x34}, {0x1000, 0x12}, {0x1100, 0x56}}, 0, 0, 0, 0x34, StopReason::None, 6, 0x5634},
    {"JMP ($1000,X)", W, 0x200, {0x7C, 0x00, 0x10}, {{0x1004, 0x00}, {0x1005, 0x30}}, 0, 4, 0, 0x34, StopReason::None, 6, 0x3000},
    // traps: a jump or branch to itself runs once and stops there
    {"JMP *", N, 0x200, {0x4C, 0x00, 0x02}, {}, 0, 0, 0, 0x34, StopReason::Trap, 3, 0x200},
    {"BRA *", W, 0x200, {0x80, 0xFE}, {}, 0, 0, 0, 0x34, StopReason::Trap, 3, 0x200},
    {"BNE * taken", N, 0x200, {0xD0, 0xFE}, {}, 0, 0, 0, 0x34, StopReason::Trap, 3, 0x200},
    {"BNE * not taken", N, 0x200, {0xD0, 0xFE}, {}, 0, 0, 0, 0x36, StopReason::None, 2, 0x202},
    {"BBS0 to itself", W, 0x200, {0x8F, 0x12, 0xFD}, {{0x12, 0x01}}, 0, 0, 0, 0x34, StopReason::Trap, 6, 0x200},
    {"JMP (a) to itself", N, 0x200, {0x6C, 0x00, 0x10}, {{0x1000, 0x00}, {0x1001, 0x02}}, 0, 0, 0, 0x34, StopReason::Trap, 5, 0x200},
    // BRK: pushes the address two past it and the status with B; the 65C02s clear D
    {"BRK NMOS", N, 0x200, {0x00, 0xEA}, {{0xFFFE, 0x00}, {0xFFFF, 0x30}}, 0, 0, 0, 0x3C, StopReason::None, 7, 0x3000,
     {{0x1FD, 0x02}, {0x1FC, 0x02}, {0x1FB, 0x3C}}, -1, 0x3C},
    {"BRK CMOS", W, 0x200, {0x00, 0xEA}, {{0xFFFE, 0x00}, {0xFFFF, 0x30}}, 0, 0, 0, 0x38, StopReason::None, 7, 0x3000,
     {{0x1FD, 0x02}, {0x1FC, 0x02}, {0x1FB, 0x38}}, -1, 0x34},
    // decimal mode: one more cycle on the 65C02s; N and Z valid there
    {"ADC # decimal NMOS", N, 0x200, {0x69, 0x01}, {}, 0x99, 0, 0, 0x38, StopReason::None, 2, 0x202, {}, 0x00, 0xB9},
    {"ADC # decimal CMOS", W, 0x200, {0x69, 0x01}, {}, 0x99, 0, 0, 0x38, StopReason::None, 3, 0x202, {}, 0x00, 0x3B},
    {"SBC a,Y decimal CMOS crossing", C, 0x200, {0xF9, 0xFF, 0x12}, {{0x1300, 0x01}}, 0x10, 0, 1, 0x39, StopReason::None, 6, 0x203, {}, 0x09, 0x39},
    {"ADC # binary CMOS", W, 0x200, {0x69, 0x01}, {}, 0x7F, 0, 0, 0x34, StopReason::None, 2, 0x202, {}, 0x80, 0xF4},
    // BIT # sets Z only; TSB and TRB set Z from A AND memory
    {"BIT #", W, 0x200, {0x89, 0x00}, {}, 0xFF, 0, 0, 0xF4, StopReason::None, 2, 0x202, {}, -1, 0xF6},
    {"TSB zp", W, 0x200, {0x04, 0x12}, {{0x12, 0x0C}}, 0x03, 0, 0, 0x34, StopReason::None, 5, 0x202, {{0x12, 0x0F}}, -1, 0x36},
    {"TRB a", C, 0x200, {0x1C, 0x00, 0x12}, {{0x1200, 0x0F}}, 0x03, 0, 0, 0x36, StopReason::None, 6, 0x203, {{0x1200, 0x0C}}, -1, 0x34},
    // the stack: JSR pushes the address of its last byte; PHP pushes B and bit 5 set
    {"JSR", N, 0x200, {0x20, 0x00, 0x30}, {}, 0, 0, 0, 0x34, StopReason::None, 6, 0x3000, {{0x1FD, 0x02}, {0x1FC, 0x02}}},
    {"RTS", W, 0x200, {0x60}, {{0x1FE, 0x02}, {0x1FF, 0x30}}, 0, 0, 0, 0x34, StopReason::None, 6, 0x3003},
    {"PHP", N, 0x200, {0x08}, {}, 0, 0, 0, 0x04, StopReason::None, 3, 0x201, {{0x1FD, 0x34}}},
    {"PLP", W, 0x200, {0x28}, {{0x1FE, 0xCF}}, 0, 0, 0, 0x34, StopReason::None, 4, 0x201, {}, -1, 0xFF},
    {"PLX", W, 0x200, {0xFA}, {{0x1FE, 0x80}}, 0, 0, 0, 0x34, StopReason::None, 4, 0x201, {}, -1, 0xB4},
    {"STZ a,X", W, 0x200, {0x9E, 0xFF, 0x12}, {{0x1300, 0x55}}, 0, 1, 0, 0x34, StopReason::None, 5, 0x203, {{0x1300, 0x00}}},
};

TEST(Machine, OneInstructionAsTheDataSheetsSay) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::string(cpu::ProfileName(c.profile)) + ")");
        auto machine = std::make_unique<Machine>();
        machine->profile = c.profile;
        for (size_t i = 0; i < c.code.size(); ++i) machine->mem[static_cast<uint16_t>(c.at + i)] = c.code[i];
        for (auto [address, value] : c.memory) machine->mem[address] = value;
        machine->pc = c.at;
        machine->a = c.a, machine->x = c.x, machine->y = c.y, machine->p = c.p;
        EXPECT_EQ(machine->Step(), c.reason);
        EXPECT_EQ(machine->cycles, c.cycles);
        EXPECT_EQ(machine->pc, c.pc);
        EXPECT_EQ(machine->instructions, c.reason == StopReason::Unknown ? 0u : 1u);
        for (auto [address, value] : c.expect_memory) EXPECT_EQ(machine->mem[address], value) << address;
        if (c.expect_a >= 0) {
            EXPECT_EQ(machine->a, c.expect_a);
        }
        if (c.expect_p >= 0) {
            EXPECT_EQ(machine->p, c.expect_p);
        }
    }
}

// A small program at $0200 for the run tests.
std::unique_ptr<Machine> Program(Profile profile, const std::vector<uint8_t>& code) {
    auto machine = std::make_unique<Machine>();
    machine->profile = profile;
    for (size_t i = 0; i < code.size(); ++i) machine->mem[0x200 + i] = code[i];
    machine->pc = 0x200;
    return machine;
}

// LDX #3; loop: DEX; BNE loop; JMP * : a loop, then the usual trap.
const std::vector<uint8_t> kCountDown = {0xA2, 0x03, 0xCA, 0xD0, 0xFD, 0x4C, 0x05, 0x02};

TEST(Machine, RunStopsAtATrapWithTheCyclesCounted) {
    auto machine = Program(W, kCountDown);
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Trap);
    EXPECT_EQ(machine->pc, 0x205);
    // LDX 2, three DEX 2 each, BNE taken twice 3 and once not 2, JMP 3
    EXPECT_EQ(machine->cycles, 2u + 3 * 2 + 2 * 3 + 2 + 3);
    EXPECT_EQ(machine->instructions, 1u + 3 + 3 + 1);
    EXPECT_EQ(machine->x, 0);
    EXPECT_EQ(machine->p & 0x02, 0x02);
}

TEST(Machine, CycleLimit) {
    auto machine = Program(N, kCountDown);
    EXPECT_EQ(machine->Run(5), StopReason::CycleLimit);  // after LDX (2) and DEX (2) the count is 4, after BNE 7
    EXPECT_EQ(machine->cycles, 7u);
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_EQ(machine->Run(7), StopReason::CycleLimit);  // reached already: nothing runs
    EXPECT_EQ(machine->cycles, 7u);
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Trap);
}

// A watched PC stops the run before its instruction; the run resumed there runs it.
TEST(Machine, WatchedAddressesStopBeforeTheirInstruction) {
    auto machine = Program(W, kCountDown);
    machine->watch[0x202] = kWatchHook | kWatchUntil | kWatchTraceFrom;
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Until);
    EXPECT_EQ(machine->pc, 0x202);
    EXPECT_EQ(machine->x, 3);
    machine->watch[0x202] = kWatchHook | kWatchTraceFrom;
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Hook);  // once round the loop
    EXPECT_EQ(machine->x, 2);
    machine->watch[0x202] = kWatchHook;
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Hook);
    EXPECT_EQ(machine->x, 1);
    machine->watch[0x202] = 0;
    machine->watch[0x205] = kWatchTraceFrom;
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::TraceFrom);
    EXPECT_EQ(machine->pc, 0x205);
    EXPECT_EQ(machine->x, 0);
    // Step runs the instruction at a watched address.
    EXPECT_EQ(machine->Step(), StopReason::Trap);
}

TEST(Machine, BrkStopsWhenAsked) {
    auto machine = Program(W, {0xEA, 0x00, 0x00});
    machine->stop_on_brk = true;
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Brk);
    EXPECT_EQ(machine->pc, 0x201);
    EXPECT_EQ(machine->cycles, 2u);
    EXPECT_EQ(machine->instructions, 1u);
    EXPECT_EQ(machine->s, 0xFD);
}

// Watched reads take the callback's value, watched writes go to the callback;
// the stack and pointers are data accesses too, the instruction stream is not.
TEST(Machine, ReadAndWriteCallbacks) {
    // LDA $D000; STA $D001; INC $D000; PHA; JMP *
    auto machine = Program(W, {0xAD, 0x00, 0xD0, 0x8D, 0x01, 0xD0, 0xEE, 0x00, 0xD0, 0x48, 0x4C, 0x0A, 0x02});
    machine->watch[0xD000] = kWatchRead | kWatchWrite;
    machine->watch[0xD001] = kWatchWrite;
    machine->watch[0x01FD] = kWatchWrite;
    std::vector<std::string> log;
    machine->on_read = [&](uint16_t address) {
        log.push_back("read " + std::to_string(address) + " at " + std::to_string(machine->pc));
        return uint8_t{0x41};
    };
    machine->on_write = [&](uint16_t address, uint8_t value) {
        log.push_back("write " + std::to_string(address) + "=" + std::to_string(value));
    };
    EXPECT_EQ(machine->Run(UINT64_MAX), StopReason::Trap);
    const std::vector<std::string> expected = {"read 53248 at 512", "write 53249=65", "read 53248 at 518",
                                               "write 53248=66", "write 509=65"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(machine->mem[0xD000], 0);
    EXPECT_EQ(machine->mem[0x1FD], 0);
}

// ---- decimal mode over every operand ----

// The digit formulas published for the NMOS 6502 and the 65C02 (Bruce Clark,
// "Decimal Mode", 6502.org, appendix A), written out step by step.
struct Flags {
    uint8_t a;
    bool n, v, z, c;
};

Flags ReferenceAdc(uint8_t a, uint8_t b, bool carry, bool cmos) {
    // result and carry (sequence 1)
    int al = (a & 0x0F) + (b & 0x0F) + carry;
    if (al >= 0x0A) al = ((al + 0x06) & 0x0F) + 0x10;
    int sum = (a & 0xF0) + (b & 0xF0) + al;
    if (sum >= 0xA0) sum += 0x60;
    Flags f{static_cast<uint8_t>(sum), false, false, false, sum >= 0x100};
    // N and V (sequence 2): the high digits as signed numbers
    int al2 = (a & 0x0F) + (b & 0x0F) + carry;
    if (al2 >= 0x0A) al2 = ((al2 + 0x06) & 0x0F) + 0x10;
    int signed_sum = static_cast<int8_t>(a & 0xF0) + static_cast<int8_t>(b & 0xF0) + al2;
    f.v = signed_sum < -128 || signed_sum > 127;
    if (cmos) {
        f.n = f.a & 0x80;
        f.z = f.a == 0;
    } else {
        f.n = signed_sum & 0x80;
        f.z = static_cast<uint8_t>(a + b + carry) == 0;
    }
    return f;
}

Flags ReferenceSbc(uint8_t a, uint8_t b, bool carry, bool cmos) {
    const int binary = a - b - (carry ? 0 : 1);
    Flags f{};
    f.c = binary >= 0;
    f.v = ((a ^ b) & (a ^ binary) & 0x80) != 0;
    if (cmos) {  // sequence 4
        int al = (a & 0x0F) - (b & 0x0F) + carry - 1;
        int diff = a - b + carry - 1;
        if (diff < 0) diff -= 0x60;
        if (al < 0) diff -= 0x06;
        f.a = static_cast<uint8_t>(diff);
        f.n = f.a & 0x80;
        f.z = f.a == 0;
    } else {  // sequence 3; N, V and Z as in binary
        int al = (a & 0x0F) - (b & 0x0F) + carry - 1;
        if (al < 0) al = ((al - 0x06) & 0x0F) - 0x10;
        int diff = (a & 0xF0) - (b & 0xF0) + al;
        if (diff < 0) diff -= 0x60;
        f.a = static_cast<uint8_t>(diff);
        f.n = binary & 0x80;
        f.z = static_cast<uint8_t>(binary) == 0;
    }
    return f;
}

// ADC and SBC immediate with D set, for every accumulator, operand and carry,
// on both kinds of part: the result, N, V, Z, C and the cycles.
TEST(Machine, DecimalModeOverEveryOperand) {
    for (Profile profile : {N, W}) {
        const bool cmos = profile != N;
        auto machine = std::make_unique<Machine>();
        machine->profile = profile;
        int failures = 0;
        for (int opcode : {0x69, 0xE9}) {
            for (int a = 0; a < 256 && failures < 10; ++a) {
                for (int b = 0; b < 256 && failures < 10; ++b) {
                    for (int carry = 0; carry < 2; ++carry) {
                        machine->mem[0x200] = static_cast<uint8_t>(opcode);
                        machine->mem[0x201] = static_cast<uint8_t>(b);
                        machine->pc = 0x200;
                        machine->a = static_cast<uint8_t>(a);
                        machine->p = static_cast<uint8_t>(0x38 | carry);
                        machine->cycles = 0;
                        machine->Step();
                        Flags want = opcode == 0x69 ? ReferenceAdc(static_cast<uint8_t>(a), static_cast<uint8_t>(b), carry, cmos)
                                                    : ReferenceSbc(static_cast<uint8_t>(a), static_cast<uint8_t>(b), carry, cmos);
                        const uint8_t p = machine->p;
                        const bool ok = machine->a == want.a && ((p & 0x80) != 0) == want.n &&
                                        ((p & 0x40) != 0) == want.v && ((p & 0x02) != 0) == want.z &&
                                        ((p & 0x01) != 0) == want.c && machine->cycles == (cmos ? 3u : 2u);
                        if (!ok) {
                            ++failures;
                            ADD_FAILURE() << cpu::ProfileName(profile) << (opcode == 0x69 ? " ADC " : " SBC ") << a
                                          << "," << b << " carry " << carry << ": A=" << int(machine->a)
                                          << " P=" << int(p) << ", want A=" << int(want.a) << " N" << want.n
                                          << " V" << want.v << " Z" << want.z << " C" << want.c;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tvsim
