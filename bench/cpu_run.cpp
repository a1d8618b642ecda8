// bench_cpu_run: runs a sim65 program file on the simulator's CPU core, as
// sim65 -c does, for the speed comparison of bench/run.sh:
//
//   bench_cpu_run [profile] program.sim
//
// The program ends through sim65's exit hook ($FFF9, status in A); the write
// hook ($FFF7) writes to standard output. Prints "N cycles" at the end, with
// the cycles counted as sim65 counts them, and exits with the program's status.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cpu/opcode_table.h"
#include "tvsim/machine.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_cpu_run [6502|65C02|R65C02|W65C02S] program.sim\n");
        return 2;
    }
    std::ifstream in(argv[argc - 1], std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::string(file.begin(), file.begin() + 5) != "sim65") {
        std::fprintf(stderr, "bench_cpu_run: not a sim65 program file\n");
        return 2;
    }
    auto machine = std::make_unique<tvsim::Machine>();
    machine->profile = file[6] == 0 ? cpu::Profile::Nmos6502 : cpu::Profile::Cmos65C02;
    if (argc == 3) {
        auto profile = cpu::ParseProfile(argv[1]);
        if (!profile) {
            std::fprintf(stderr, "bench_cpu_run: unknown profile %s\n", argv[1]);
            return 2;
        }
        machine->profile = *profile;
    }
    const uint8_t sp = file[7];
    const uint16_t load = static_cast<uint16_t>(file[8] | (file[9] << 8));
    machine->pc = static_cast<uint16_t>(file[10] | (file[11] << 8));
    for (size_t i = 12; i < file.size() && load + (i - 12) < 0x10000; ++i) machine->mem[load + (i - 12)] = file[i];
    machine->watch[0xFFF7] = tvsim::kWatchHook;
    machine->watch[0xFFF9] = tvsim::kWatchHook;
    auto& mem = machine->mem;
    for (;;) {
        const tvsim::StopReason reason = machine->Run(UINT64_MAX);
        if (reason != tvsim::StopReason::Hook) {
            std::fprintf(stderr, "bench_cpu_run: stopped (%d) at $%04X\n", static_cast<int>(reason), machine->pc);
            return 1;
        }
        if (machine->pc == 0xFFF9) {
            // sim65 does not count the JSR to its exit hook.
            std::printf("%llu cycles\n", static_cast<unsigned long long>(machine->cycles - 6));
            return machine->a;
        }
        // write(file, buffer, count) with the parameters on the stack at (sp), then the return
        const uint16_t stack = static_cast<uint16_t>(mem[sp] | (mem[(sp + 1) & 0xFF] << 8));
        const uint16_t buffer = static_cast<uint16_t>(mem[stack] | (mem[static_cast<uint16_t>(stack + 1)] << 8));
        const uint16_t after = static_cast<uint16_t>(stack + 4);
        mem[sp] = static_cast<uint8_t>(after);
        mem[(sp + 1) & 0xFF] = static_cast<uint8_t>(after >> 8);
        const unsigned count = static_cast<unsigned>(machine->a | (machine->x << 8));
        for (unsigned i = 0; i < count; ++i) std::putchar(mem[static_cast<uint16_t>(buffer + i)]);
        const uint8_t low = mem[0x100 | ++machine->s];
        const uint8_t high = mem[0x100 | ++machine->s];
        machine->pc = static_cast<uint16_t>((low | (high << 8)) + 1);
    }
}
