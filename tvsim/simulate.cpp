/*
 * Prepares the machine, runs it to a stop and completes the files it wrote. PrepareMachine marks
 * addresses in the machine's watch table and creates ctx.io, so it must precede Simulate, whose
 * hooks use that object. Simulate alternates between asking StopAt about the PC and executing, one
 * instruction at a time while tracing and through m.Run otherwise. Trace text gathers in a local
 * buffer that FlushTrace empties, and FinishOutputs comes last because it closes and commits what
 * the run produced.
 */
#include "tvsim/simulate.h"

#include <limits>

#include "tvsim/errors.h"
#include "tvsim/trace.h"

namespace tvsim {
namespace {

// A threshold for flushing, not a cap: the line that crosses it is already in the buffer.
constexpr size_t kTraceBuffer = 1 << 16;

void FlushTrace(Context& ctx, std::string& buffer) {
    if (buffer.empty()) return;
    if (ctx.trace_file) ctx.trace_file->Write(buffer);
    else ctx.console.ErrRaw(buffer);
    buffer.clear();
}

// The stop that the watched addresses make at the PC before its instruction runs.
StopReason StopAt(const Context& ctx) {
    // The order decides when one address has several marks: an --until on a hook's address ends
    // the run before the hook is called.
    const uint8_t w = ctx.machine->watch[ctx.machine->pc];
    if (w & kWatchUntil) return StopReason::Until;
    if (w & kWatchHook) return StopReason::Hook;
    // Reported only while tracing is off. Simulate comes back to the same PC after switching it
    // on, and would loop there forever otherwise.
    if ((w & kWatchTraceFrom) && !ctx.tracing) return StopReason::TraceFrom;
    return StopReason::None;
}

// One traced instruction: its line, then the instruction.
StopReason TraceStep(Context& ctx, std::string& buffer) {
    Machine& m = *ctx.machine;
    // Tested before the line is written, so the trace shows no instruction that did not run. With
    // a limit of 100, one that starts at cycle 99 still runs to its end.
    if (ctx.cycle_limit && m.cycles >= ctx.cycle_limit) return StopReason::CycleLimit;
    host::AppendCrlf(buffer, TraceLine(m, ctx.labels));
    if (buffer.size() >= kTraceBuffer) FlushTrace(ctx, buffer);
    return m.Step();
}

}  // namespace

void PrepareMachine(Context& ctx) {
    Machine& m = *ctx.machine;
    m.pc = ctx.start;
    m.stop_on_brk = !ctx.options.run_brk;
    // Marks are OR-ed in, since one address may be a stop, a hook and a device at once.
    for (uint16_t u : ctx.until) m.watch[u] |= kWatchUntil;
    if (ctx.sim65_hooks)
        for (unsigned i = 0; i < kSim65HookCount; ++i) m.watch[kSim65HookBase + i] |= kWatchHook;
    if (ctx.trace_from) m.watch[*ctx.trace_from] |= kWatchTraceFrom;
    ctx.heap.ChargeHeap(sizeof(GuestIo));
    ctx.io = std::make_unique<GuestIo>(ctx.console, ctx.run_files, ctx.heap, ctx.settings.input,
                                      ctx.settings.host_files);
    if (ctx.putc) m.watch[*ctx.putc] |= kWatchWrite;
    if (ctx.getc) m.watch[*ctx.getc] |= kWatchRead;
    if (ctx.putc || ctx.getc) {
        // Both callbacks hold ctx by reference, so it must outlive the machine's use of them.
        m.on_write = [&ctx](uint16_t address, uint8_t value) {
            if (ctx.putc && address == *ctx.putc) {
                const char c = static_cast<char>(value);
                ctx.io->WriteOutput(std::string_view(&c, 1));
            }
        };
        m.on_read = [&ctx](uint16_t address) -> uint8_t {
            if (ctx.getc && address == *ctx.getc) {
                uint8_t c = 0;
                // When no byte can be read, as at the end of input, the program sees 0.
                return ctx.io->ReadInput(&c, 1) == 1 ? c : 0;
            }
            return ctx.machine->mem[address];
        };
    }
    // Simulate does not ask StopAt about the first instruction, so a trace that begins at the
    // start address has to be switched on here.
    ctx.tracing = ctx.options.trace && (!ctx.trace_from || *ctx.trace_from == ctx.start);
}

namespace {

// Creates one output file of the run; one that cannot be created ends the run.
std::unique_ptr<host::File> CreateOutput(Context& ctx, const std::string& name) {
    std::string reason;
    std::unique_ptr<host::File> file = host::CreateFile(ctx.console, name, &ctx.run_files, &reason);
    if (!file) Fatal(ctx, kCannotCreate, {name, reason.empty() ? "" : ": " + reason});
    ctx.run_files.AddOutput(name);
    return file;
}

// Completes one output file; false (with its message) when it could not be written.
bool CommitOutput(Context& ctx, host::File& file, const std::string& name) {
    const std::string reason = file.error();
    if (file.Commit()) return true;
    Report(ctx, kCannotWrite, {name, reason.empty() ? "" : ": " + reason});
    return false;
}

}  // namespace

void OpenOutputs(Context& ctx) {
    if (ctx.options.trace && !ctx.options.trace_file.empty())
        ctx.trace_file = CreateOutput(ctx, ctx.options.trace_file);
    if (!ctx.options.memory_file.empty()) ctx.memory_file = CreateOutput(ctx, ctx.options.memory_file);
}

void Simulate(Context& ctx) {
    Machine& m = *ctx.machine;
    // No limit becomes the largest count, so m.Run needs no special case for 0.
    const uint64_t limit = ctx.cycle_limit ? ctx.cycle_limit : std::numeric_limits<uint64_t>::max();
    std::string trace;
    // The instruction at the start runs whatever watches its address; every later
    // PC is checked, also where a hook returns to.
    bool at_start = true;
    for (;;) {
        StopReason r = at_start ? StopReason::None : StopAt(ctx);
        at_start = false;
        if (r == StopReason::None) r = ctx.tracing ? TraceStep(ctx, trace) : m.Run(limit);
        if (r == StopReason::None) continue;
        if (r == StopReason::TraceFrom) {
            // The PC has not moved; the next pass checks it again and then traces its instruction.
            ctx.tracing = true;
            continue;
        }
        if (r == StopReason::Hook) {
            const uint16_t at = m.pc;
            if (ctx.tracing) {
                // The address picks the name: $FFF6 less $FFF4 is 2, "read". The line is made
                // before the call, while the registers still hold the hook's arguments.
                const std::string what = "sim65 hook " + std::string(kSim65HookNames[at - kSim65HookBase]);
                host::AppendCrlf(trace, TraceLine(m, ctx.labels, what));
            }
            HookOutcome h = CallSim65Hook(m, ctx.hooks, *ctx.io);
            if (h.result == HookResult::Return) continue;
            ctx.outcome.address = at;
            ctx.outcome.reason = StopReason::Hook;
            // Exit and failure share the reason Hook; this flag is what tells them apart in the
            // report.
            ctx.outcome.exited = h.result == HookResult::Exit;
            ctx.outcome.exit_status = h.status;
            ctx.outcome.hook_error = std::move(h.error);
            break;
        }
        ctx.outcome.reason = r;
        ctx.outcome.address = m.pc;
        break;
    }
    // Each way out of the loop ends here, so the lines still below the threshold are written too.
    FlushTrace(ctx, trace);
}

void FinishOutputs(Context& ctx) {
    // Pending output is flushed first, so that a failure to write it shows in the test below.
    ctx.console.Flush();
    if (ctx.console.out_failed()) {
        Report(ctx, kCannotWrite, {"standard output", ""});
        ctx.status = kStatusFailed;
    }
    for (const std::string& name : ctx.io->CloseAll()) {
        Report(ctx, kCannotWrite, {name, ""});
        ctx.status = kStatusFailed;
    }
    if (ctx.trace_file && !CommitOutput(ctx, *ctx.trace_file, ctx.options.trace_file)) ctx.status = kStatusFailed;
    if (ctx.memory_file) {
        // Memory is written whole, as the run left it, and only now, unlike the trace.
        ctx.memory_file->Write(ctx.machine->mem.data(), ctx.machine->mem.size());
        if (!CommitOutput(ctx, *ctx.memory_file, ctx.options.memory_file)) ctx.status = kStatusFailed;
    }
}

}  // namespace tvsim
