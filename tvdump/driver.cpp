// The run of tvdump: options, then the REL modes or the label files.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "host/devices.h"
#include "host/files.h"
#include "host/run_shell.h"
#include "tvdump/context.h"
#include "tvdump/label_files.h"
#include "tvdump/options.h"
#include "tvdump/rel_dump.h"
#include "tvdump/usage.h"

namespace tvdump {

void Context::Message(std::string_view text) {
    std::string line = "tvdump: ";
    line += text;
    line += '\n';
    Err(line);
}

// Reads in blocks. The buffer grows by doubling, and each new buffer is charged
// before it is taken, while the old one is still held; the old one is given back
// once the bytes have moved.
bool ReadInputFile(Context& ctx, const std::string& name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // A device or a pipe could feed bytes without end (/dev/zero): regular files
    // only, looked at once they are open, so that a pipe put under the name
    // meanwhile is never waited on. The kit's devices (NUL) are no input either.
    if (host::DeviceOf(name) != host::Device::None) return false;
    std::unique_ptr<host::File> f = host::OpenRegularFile(name);
    if (!f) return false;
    uint8_t block[65536];
    for (;;) {
        size_t n = f->Read(block, sizeof block);
        if (n == 0) break;
        if (bytes.size() + n > bytes.capacity()) {
            const size_t old = bytes.capacity();
            const size_t grown = std::max(2 * old, bytes.size() + n);
            ctx.Take(grown);
            bytes.reserve(grown);
            ctx.Give(old);
        }
        bytes.insert(bytes.end(), block, block + n);
    }
    if (f->failed()) {
        ReleaseInputFile(ctx, bytes);
        return false;
    }
    return true;
}

void ReleaseInputFile(Context& ctx, std::vector<uint8_t>& bytes) {
    ctx.Give(bytes.capacity());
    std::vector<uint8_t>().swap(bytes);
}

namespace {

// The mode the options choose; out of memory ends it with a message.
void RunMode(Context& ctx, const std::vector<std::string>& args) {
    try {
        if (!ParseOptions(ctx, args)) return;
        if (ctx.options.help) {
            ctx.Out(kHelpText);
        } else if (ctx.options.version) {
            ctx.Out(kVersionText);
        } else if (ctx.options.mode == Mode::Labels) {
            WriteLabels(ctx);
        } else {
            DumpRelFiles(ctx);
        }
    } catch (const OutOfMemory&) {
        ctx.Fault("out of memory");
    }
}

// Pushes out what standard output still holds: a write that failed at any point
// (a full disk, a closed descriptor, a reader that went away) means the output is
// incomplete; the message gives the host's reason.
void EndOutput(Context& ctx, host::Console& console) {
    if (!console.Flush())
        ctx.Fault("cannot write to standard output (" + host::ErrorText(console.out_error() ? console.out_error() : EIO) +
                  "); what it shows is incomplete");
}

}  // namespace

// Runs tvdump in the kit's run shell (its --help and --version are options of
// its own), which turns an allocation failure into its out-of-memory fault.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    Context ctx(console, settings.heap_limit);
    return host::RunProgram(console, args, nullptr,
                            {.run = [&] {
                                 RunMode(ctx, args);
                                 return ctx.status;
                             },
                             .out_of_memory = [&] {
                                 ctx.Fault("out of memory");
                                 return ctx.status;
                             },
                             .after_flush = [&](int) {
                                 EndOutput(ctx, console);
                                 return ctx.status;
                             }});
}

}  // namespace tvdump
