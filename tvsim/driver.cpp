// The run of tvsim: the command line, the labels, the image, the machine, the
// run itself, the assertions and the report.
#include <memory>
#include <new>

#include "host/fatal.h"
#include "tvsim/addresses.h"
#include "tvsim/context.h"
#include "tvsim/errors.h"
#include "tvsim/options.h"
#include "tvsim/report.h"
#include "tvsim/simulate.h"

namespace tvsim {
namespace {

// The largest file read as an image or a label file: far more than 64 KiB of any format needs.
constexpr uint64_t kLargestInput = uint64_t{64} << 20;

// Reads a whole regular file, charged to the budget; false when it cannot be read.
bool ReadInput(Context& ctx, const std::string& name, std::vector<uint8_t>& bytes) {
    // A device or a pipe could feed bytes without end (/dev/zero): regular files only.
    if (!host::IsRegularFile(name)) return false;
    std::unique_ptr<host::File> f = host::OpenRead(name);
    if (!f) return false;
    ctx.run_files.AddInput(*f);
    uint8_t block[65536];
    for (;;) {
        size_t n = f->Read(block, sizeof block);
        if (n == 0) break;
        if (bytes.size() + n > kLargestInput) throw std::bad_alloc();
        ctx.heap.ChargeHeap(n);
        bytes.insert(bytes.end(), block, block + n);
    }
    return !f->failed();
}

// An address of the command line, with the labels known; a fatal message when it is not one.
uint16_t Address(Context& ctx, const std::string& text) {
    AddressResult r = ParseAddress(text, ctx.labels);
    std::string list;
    switch (r.error) {
    case AddressError::None: return r.address;
    case AddressError::NotAnAddress: Fatal(ctx, kNotAnAddress, {text});
    case AddressError::TooBig: Fatal(ctx, kAddressTooBig, {text});
    case AddressError::UnknownLabel:
        Fatal(ctx, kUnknownLabel, {text, ctx.labels.empty() ? " (no --labels file given)" : ""});
    case AddressError::AmbiguousLabel:
        for (uint16_t a : r.lookup.addresses) list += " " + HexAddress(a);
        Fatal(ctx, kAmbiguousLabel, {text, list});
    }
    return 0;
}

// Every --labels file, in the order given.
void ReadLabels(Context& ctx) {
    for (const std::string& file : ctx.options.label_files) {
        std::vector<uint8_t> bytes;
        if (!ReadInput(ctx, file, bytes)) Fatal(ctx, kCannotOpen, {file});
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (size_t line = ctx.labels.Read(text, ctx.heap)) Fatal(ctx, kBadLabelLine, {file, std::to_string(line)});
        ctx.heap.Give(bytes.size());
    }
    ctx.labels.Finish(ctx.heap);
}

// The image into a new machine; sim65's conventions when its hooks are on.
void LoadProgram(Context& ctx) {
    const Options& o = ctx.options;
    std::vector<uint8_t> bytes;
    if (!ReadInput(ctx, o.image, bytes)) Fatal(ctx, kCannotOpen, {o.image});
    ctx.heap.ChargeHeap(sizeof(Machine));
    ctx.machine = std::make_unique<Machine>();
    Machine& m = *ctx.machine;
    const ImageFormat format = DetectFormat(bytes, o.image, o.format, o.load.has_value());
    if (format == ImageFormat::Auto) Fatal(ctx, kUnknownImageFormat, {o.image});
    if (format == ImageFormat::Binary && !o.load) Fatal(ctx, kNeedsLoad, {o.image});
    ctx.sim65_hooks = o.sim65 || format == ImageFormat::Sim65;
    // sim65 starts with every byte $FF and the registers cleared, S and P included.
    if (ctx.sim65_hooks) {
        m.mem.fill(0xFF);
        m.s = 0x00;
        m.p = 0x30;
    }
    ctx.image = LoadImage(bytes, format, o.load ? Address(ctx, *o.load) : 0, m.mem);
    if (!ctx.image.error.empty()) Fatal(ctx, kBadImage, {o.image, ctx.image.error});
    if (format == ImageFormat::Sim65) {
        // sim65 puts the reset address into the reset vector.
        m.mem[0xFFFC] = static_cast<uint8_t>(*ctx.image.start);
        m.mem[0xFFFD] = static_cast<uint8_t>(*ctx.image.start >> 8);
    }
    ctx.heap.Give(bytes.size());
}

// The CPU, the start, the stops, the devices and the assertions, now that labels are known.
void ReadAddresses(Context& ctx) {
    const Options& o = ctx.options;
    Machine& m = *ctx.machine;
    if (!o.cpu.empty()) {
        std::optional<cpu::Profile> profile = cpu::ParseProfile(o.cpu);
        if (!profile) Fatal(ctx, kUnknownCpu, {o.cpu});
        m.profile = *profile;
    } else if (ctx.image.profile) {
        m.profile = *ctx.image.profile;
    }
    if (o.start) ctx.start = Address(ctx, *o.start);
    else if (ctx.image.start) ctx.start = *ctx.image.start;
    else ctx.start = static_cast<uint16_t>(m.mem[0xFFFC] | (m.mem[0xFFFD] << 8));
    for (const std::string& u : o.until) ctx.until.push_back(Address(ctx, u));
    if (o.putc) ctx.putc = Address(ctx, *o.putc);
    if (o.getc) ctx.getc = Address(ctx, *o.getc);
    if (o.trace_from) ctx.trace_from = Address(ctx, *o.trace_from);
    if (ctx.sim65_hooks) {
        ctx.hooks.stack_pointer = ctx.image.sim65_stack_pointer;
        if (o.sim65_stack) {
            uint16_t zp = Address(ctx, *o.sim65_stack);
            if (zp > 0xFF) Fatal(ctx, kNotAnAddress, {*o.sim65_stack + " (a zero-page address)"});
            ctx.hooks.stack_pointer = static_cast<uint8_t>(zp);
        }
        ctx.hooks.args.push_back(o.image);
        for (const std::string& a : o.program_args) ctx.hooks.args.push_back(a);
    }
    for (const std::string& text : o.expects) {
        ExpectParse parse = ParseExpectation(text, ctx.labels);
        if (parse.address_failed) {
            std::string left = text.substr(0, text.find_first_of("=<>!"));
            Address(ctx, left);  // reports why
        }
        if (!parse.expectation) Fatal(ctx, kNotAnAssertion, {text});
        ctx.expectations.push_back(std::move(*parse.expectation));
    }
    ctx.cycle_limit = o.max_cycles;
    if (ctx.settings.cycle_ceiling && (ctx.cycle_limit == 0 || ctx.cycle_limit > ctx.settings.cycle_ceiling))
        ctx.cycle_limit = ctx.settings.cycle_ceiling;
}

}  // namespace

int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    Context ctx(console, settings);
    try {
        ReadCommandLine(ctx, args);
        if (ctx.options.help || ctx.options.version) {
            console.Out(ctx.options.help ? HelpText() : VersionText());
            // Help that never reached its reader is a failed run, not a success.
            if (!console.Flush()) {
                Report(ctx, kCannotWrite, {"standard output", ""});
                return kStatusFailed;
            }
            return kStatusOk;
        }
        ReadLabels(ctx);  // before the addresses, which may name labels
        LoadProgram(ctx);
        ReadAddresses(ctx);
        PrepareMachine(ctx);
        OpenOutputs(ctx);
        Simulate(ctx);
        FinishOutputs(ctx);  // the program's files, the trace and the memory, before the verdict
        CheckExpectations(ctx);
        ReportOutcome(ctx);
    } catch (const host::FatalExit& e) {
        return e.status();
    } catch (const std::bad_alloc&) {
        Report(ctx, kOutOfMemory, {});
        return MessageStatus(kOutOfMemory);
    }
    return ctx.status;
}

}  // namespace tvsim
