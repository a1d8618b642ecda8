#include "tvsim/sim65_hooks.h"

#include "tvsim/labels.h"

namespace tvsim {
namespace {

uint16_t ReadWord(const Machine& m, uint16_t address) {
    return static_cast<uint16_t>(m.mem[address] | (m.mem[uint16_t(address + 1)] << 8));
}

void WriteWord(Machine& m, uint16_t address, uint16_t value) {
    m.mem[address] = static_cast<uint8_t>(value);
    m.mem[uint16_t(address + 1)] = static_cast<uint8_t>(value >> 8);
}

// The parameter stack pointer, a word in zero page.
uint16_t StackPointer(const Machine& m, const Sim65Hooks& h) {
    return static_cast<uint16_t>(m.mem[h.stack_pointer] | (m.mem[uint8_t(h.stack_pointer + 1)] << 8));
}

void SetStackPointer(Machine& m, const Sim65Hooks& h, uint16_t value) {
    m.mem[h.stack_pointer] = static_cast<uint8_t>(value);
    m.mem[uint8_t(h.stack_pointer + 1)] = static_cast<uint8_t>(value >> 8);
}

// Takes the word on top of the parameter stack and moves the pointer up by increment.
uint16_t PopParameter(Machine& m, const Sim65Hooks& h, uint8_t increment) {
    uint16_t sp = StackPointer(m, h);
    uint16_t value = ReadWord(m, sp);
    SetStackPointer(m, h, static_cast<uint16_t>(sp + increment));
    return value;
}

uint16_t GetAX(const Machine& m) { return static_cast<uint16_t>(m.a | (m.x << 8)); }

void SetAX(Machine& m, long value) {
    uint16_t v = static_cast<uint16_t>(value);
    m.a = static_cast<uint8_t>(v);
    m.x = static_cast<uint8_t>(v >> 8);
}

// open(name, flags, ...): Y counts the bytes of the parameters, 4 without the mode.
HookOutcome Open(Machine& m, Sim65Hooks& h, GuestIo& io) {
    PopParameter(m, h, static_cast<uint8_t>(m.y - 4));  // the mode, unused: files get the host's default
    const unsigned flags = PopParameter(m, h, 2);
    const uint16_t name = PopParameter(m, h, 2);
    std::string path;
    for (size_t i = 0;; ++i) {
        uint8_t c = m.mem[uint16_t(name + i)];
        if (c == 0) break;
        if (i + 1 >= kSim65PathLimit)
            return {HookResult::Failed, 0, "the name given to the open hook at " + HexAddress(name) + " is longer than " +
                                               std::to_string(kSim65PathLimit - 1) + " bytes"};
        path.push_back(static_cast<char>(c));
    }
    SetAX(m, io.Open(path, flags));
    return {};
}

HookOutcome Close(Machine& m, Sim65Hooks&, GuestIo& io) {
    SetAX(m, io.Close(GetAX(m)));
    return {};
}

// read(fd, buffer, count) and write(fd, buffer, count): the count in AX, the rest on the stack.
HookOutcome Read(Machine& m, Sim65Hooks& h, GuestIo& io) {
    const uint16_t count = GetAX(m);
    const uint16_t buffer = PopParameter(m, h, 2);
    const uint16_t fd = PopParameter(m, h, 2);
    std::vector<uint8_t> data(count);
    long got = io.Read(fd, data.data(), count);
    for (long i = 0; i < got; ++i) m.mem[uint16_t(buffer + i)] = data[size_t(i)];
    SetAX(m, got);
    return {};
}

HookOutcome Write(Machine& m, Sim65Hooks& h, GuestIo& io) {
    const uint16_t count = GetAX(m);
    const uint16_t buffer = PopParameter(m, h, 2);
    const uint16_t fd = PopParameter(m, h, 2);
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i) data[i] = m.mem[uint16_t(buffer + i)];
    SetAX(m, io.Write(fd, data.data(), count));
    return {};
}

// args(&argv): the strings below the parameter stack, the argv array below them,
// the pointer moved down past both; argc in AX.
HookOutcome Args(Machine& m, Sim65Hooks& h, GuestIo&) {
    const uint16_t argc = static_cast<uint16_t>(h.args.size() - h.next_arg);
    const uint16_t argv = GetAX(m);
    uint16_t sp = StackPointer(m, h);
    uint16_t array = static_cast<uint16_t>(sp - (argc + 1) * 2);
    WriteWord(m, argv, array);
    sp = array;
    while (h.next_arg < h.args.size()) {
        const std::string& arg = h.args[h.next_arg++];
        sp = static_cast<uint16_t>(sp - (arg.size() + 1));
        for (size_t i = 0; i <= arg.size(); ++i)
            m.mem[uint16_t(sp + i)] = i < arg.size() ? static_cast<uint8_t>(arg[i]) : 0;
        WriteWord(m, array, sp);
        array = static_cast<uint16_t>(array + 2);
    }
    WriteWord(m, array, 0);
    SetStackPointer(m, h, sp);
    SetAX(m, argc);
    return {};
}

HookOutcome Exit(Machine& m, Sim65Hooks&, GuestIo&) { return {HookResult::Exit, m.a, {}}; }

using Hook = HookOutcome (*)(Machine&, Sim65Hooks&, GuestIo&);
constexpr Hook kHooks[kSim65HookCount] = {Open, Close, Read, Write, Args, Exit};

}  // namespace

HookOutcome CallSim65Hook(Machine& m, Sim65Hooks& hooks, GuestIo& io) {
    HookOutcome outcome = kHooks[m.pc - kSim65HookBase](m, hooks, io);
    if (outcome.result != HookResult::Return) return outcome;
    // RTS: the return address less one is on the stack, low byte on top.
    m.s = static_cast<uint8_t>(m.s + 1);
    uint16_t low = m.mem[0x100 + m.s];
    m.s = static_cast<uint8_t>(m.s + 1);
    uint16_t high = m.mem[0x100 + m.s];
    m.pc = static_cast<uint16_t>((low | (high << 8)) + 1);
    return outcome;
}

}  // namespace tvsim
