// The linker's main sequence: one call per phase on one context.
#include <new>

#include "host/fatal.h"
#include "link/context.h"
#include "link/linker.h"

namespace tvk {
namespace {

// Scans every input file in list order, including the libraries appended meanwhile.
void scan_inputs(Context& ctx) {
    for (size_t i = 0; i < ctx.inputs.size(); ++i) {
        const InputFile& in = ctx.inputs[i];
        ctx.console.out((in.kind == InputKind::Ordinary ? "Reading " : "Scanning ") + in.name + "\n");
        scan_input_file(ctx, i);
    }
}

// Announces the second pass.
void announce_pass_two(Context& ctx) {
    std::string what = ctx.inputs.size() == 1 ? ctx.inputs.front().name : std::string("files");
    ctx.console.out("Reading " + what + " for pass 2\n");
}

// Creates the cross-reference file (-x) and the HEX file (-h), in that order.
void open_pass_two_outputs(Context& ctx) {
    const Options& o = ctx.options;
    if (o.xref) {
        const std::string& name = o.output_names[size_t(OutputSlot::CrossReference)];
        ctx.xref = create_output(ctx, name);
        ctx.console.out("Writing " + name + "\n");
    }
    if (o.hex) {
        const std::string& name = o.output_names[size_t(OutputSlot::Hex)];
        ctx.hex = create_output(ctx, name);
        ctx.console.out("Writing " + name + "\n");
    }
}

// Lets go of the last REL file and closes the cross-reference file.
void close_pass_two_files(Context& ctx) {
    close_rel_file(ctx, ctx.rel);
    close_output(ctx, ctx.xref, ctx.options.output_names[size_t(OutputSlot::CrossReference)]);
}

// Writes COMMON once and the end record, then closes the HEX file.
void finish_hex_file(Context& ctx) {
    if (!ctx.hex) return;
    const Options& o = ctx.options;
    if (o.write_common && !o.extended && ctx.images[3].exists)
        write_segment(ctx, AddressType::CommonRelative, o.common_base, ctx.common_total);
    write_end_record(ctx);
    close_output(ctx, ctx.hex, o.output_names[size_t(OutputSlot::Hex)]);
}

// The whole run, phase by phase.
void link_program(Context& ctx) {
    print_banner(ctx);
    parse_command_line(ctx);
    if (ctx.inputs.empty()) fatal_error(ctx, kNoFiles);
    ctx.console.out("\n");
    scan_inputs(ctx);
    // Allocation writes the label reports and the map before the errors that end the run.
    allocate_memory(ctx);
    announce_pass_two(ctx);
    open_pass_two_outputs(ctx);
    link_modules(ctx);
    close_pass_two_files(ctx);
    finish_hex_file(ctx);
    if (ctx.options.symbol) write_symbol_file(ctx);
}

}  // namespace

// Runs one link; a fatal error or out-of-memory ends it with its exit status.
int run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    auto ctx = std::make_unique<Context>(console, settings.heap_limit);
    ctx->args = args;
    try {
        try {
            link_program(*ctx);
        } catch (const std::bad_alloc&) {
            fatal_error(*ctx, kOutOfMemory);
        }
    } catch (const host::FatalExit& e) {
        return e.status();
    }
    return 0;
}

}  // namespace tvk
