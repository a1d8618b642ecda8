// The simulator's CPU core: the registers, 64 KiB of memory and the
// instructions of the profile, cycle-exact per instruction, with the stops a
// test runner needs (traps, STP, WAI, BRK, unknown opcodes, watched
// addresses, a cycle limit).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "cpu/opcode_table.h"

namespace tvsim {

// Why Step or Run returned.
//   None       Step: the instruction ran.
//   Trap       a jump or branch to itself (JMP *, BRA *, BNE * taken, BBR/BBS to
//              itself) ran once; the PC is at it.
//   Stp        STP (W65C02S) ran; the PC is at it.
//   Brk        BRK with stop_on_brk: not run; the PC is at it.
//   Unknown    an opcode the NMOS part does not have: not run; the PC is at it.
//   Wai        WAI (W65C02S) ran; the PC is after it, where an interrupt returns.
//   Hook, Until, TraceFrom
//              the PC reached an address with that watch bit: the instruction
//              there has not run. When several bits are set, Until wins over
//              Hook, and Hook over TraceFrom.
//   CycleLimit cycles reached the limit of Run before an instruction.
enum class StopReason : uint8_t { None, Trap, Stp, Brk, Unknown, Wai, Hook, Until, TraceFrom, CycleLimit };

// Watch bits per address (Machine::watch).
inline constexpr uint8_t kWatchRead = 1, kWatchWrite = 2, kWatchHook = 4, kWatchUntil = 8, kWatchTraceFrom = 16;

// One CPU with its memory. The registers and counters are plain members that a
// caller sets before a run and reads after it.
struct Machine {
    cpu::Profile profile = cpu::Profile::W65C02S;
    uint16_t pc = 0;
    uint8_t a = 0, x = 0, y = 0, s = 0xFD, p = 0x34;  // p in the pushed layout NV1BDIZC
    uint64_t cycles = 0, instructions = 0;
    bool stop_on_brk = false;  // BRK stops the run instead of taking its vector
    std::array<uint8_t, 65536> mem{};
    std::array<uint8_t, 65536> watch{};  // kWatch* bits
    // Reads of kWatchRead addresses take the callback's value instead of mem;
    // writes to kWatchWrite addresses go to the callback instead of mem. Every
    // data access is watched (operands, pointers, the stack, the vectors), the
    // instruction stream is not. While a callback runs, pc is the address of
    // the instruction and cycles the count before it; the other registers are
    // those at the start of the run.
    std::function<uint8_t(uint16_t)> on_read;
    std::function<void(uint16_t, uint8_t)> on_write;

    // Runs one instruction, even at a watched address; None, or a stop above.
    StopReason Step();
    // Runs until a stop. The instruction at the starting PC runs even when its
    // address is watched, so that a caller resumes after a watch stop.
    // CycleLimit when cycles >= cycle_limit before an instruction (the first
    // one too); UINT64_MAX for no limit.
    StopReason Run(uint64_t cycle_limit);
};

}  // namespace tvsim
