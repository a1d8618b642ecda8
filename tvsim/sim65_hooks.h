// sim65's hooks: a JSR to $FFF4-$FFF9 opens, closes, reads, writes, fetches the
// arguments or exits, as sim65 2.19 does, with cc65's parameter stack in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tvsim/guest_io.h"
#include "tvsim/machine.h"

namespace tvsim {

inline constexpr uint16_t kSim65HookBase = 0xFFF4;  // open; then close, read, write, args, exit
inline constexpr unsigned kSim65HookCount = 6;
inline constexpr size_t kSim65PathLimit = 1024;      // the longest name the open hook reads

// The state the hooks keep: where the parameter stack pointer lies, and the
// arguments not yet handed out (sim65 hands them out once).
struct Sim65Hooks {
    uint8_t stack_pointer = 0;  // zero-page address of the parameter stack pointer
    std::vector<std::string> args;  // argv[0], the image's name, first
    size_t next_arg = 0;
};

enum class HookResult : uint8_t { Return, Exit, Failed };

struct HookOutcome {
    HookResult result = HookResult::Return;
    int status = 0;        // Exit: the program's exit status
    std::string error;     // Failed: why
};

// The hooks' names, from $FFF4 on.
inline constexpr std::string_view kSim65HookNames[kSim65HookCount] = {"open", "close", "read", "write", "args", "exit"};

// Whether an address is one of the hooks.
constexpr bool IsSim65Hook(uint16_t address) { return address >= kSim65HookBase && address < kSim65HookBase + kSim65HookCount; }

// Runs the hook at the machine's PC and then returns from it as RTS would (not
// after exit), taking no cycles. AX and Y carry the arguments and A and X the result.
HookOutcome CallSim65Hook(Machine& m, Sim65Hooks& hooks, GuestIo& io);

}  // namespace tvsim
