// The linker's main sequence: one call per phase on one context.
#include <new>

#include "host/fatal.h"
#include "host/run_shell.h"
#include "link/context.h"
#include "link/linker.h"

namespace tvk {
namespace {

// Scans every input file in list order, including the libraries appended meanwhile.
void ScanInputs(Context& ctx) {
    for (size_t i = 0; i < ctx.inputs.size(); ++i) {
        const InputFile& in = ctx.inputs[i];
        Progress(ctx, (in.kind == InputKind::Ordinary ? "Reading " : "Scanning ") + in.name + "\n");
        ScanInputFile(ctx, i);
    }
}

// Announces the second pass.
void AnnouncePassTwo(Context& ctx) {
    std::string what = ctx.inputs.size() == 1 ? ctx.inputs.front().name : std::string("files");
    Progress(ctx, "Reading " + what + " for pass 2\n");
}

// Creates the cross-reference file (-x), the HEX file (-h) and the binary image (-b), in that order.
void OpenPassTwoOutputs(Context& ctx) {
    const Options& o = ctx.options;
    if (o.xref) {
        const std::string& name = o.output_names[OutputSlot::CrossReference];
        ctx.xref = CreateOutput(ctx, name);
        Progress(ctx, "Writing " + name + "\n");
    }
    if (o.hex) {
        const std::string& name = o.output_names[OutputSlot::Hex];
        ctx.hex = CreateOutput(ctx, name);
        Progress(ctx, "Writing " + name + "\n");
    }
    if (o.binary) CreateBinaryImage(ctx);
}

// Lets go of the last REL file and closes the cross-reference file.
void ClosePassTwoFiles(Context& ctx) {
    CloseRelFile(ctx, ctx.rel);
    DropKeptInputs(ctx);
    CloseOutput(ctx, ctx.xref, ctx.options.output_names[OutputSlot::CrossReference]);
}

// Writes COMMON once to the HEX file and the binary image; then writes the
// image, and the end record, which closes the HEX file.
void FinishImageFiles(Context& ctx) {
    const Options& o = ctx.options;
    if (o.write_common && !o.extended && ctx.images[AddressType::CommonRelative].exists)
        EmitSegment(ctx, AddressType::CommonRelative, o.common_base, ctx.common_total);
    WriteBinaryImage(ctx);
    if (!ctx.hex) return;
    WriteEndRecord(ctx);
    CloseOutput(ctx, ctx.hex, o.output_names[OutputSlot::Hex]);
}

// The whole run, phase by phase.
void LinkProgram(Context& ctx) {
    ParseCommandLine(ctx);  // first, so that -q can hold the banner back
    if (!ctx.options.quiet) PrintBanner(ctx);
    if (ctx.inputs.empty()) FatalError(ctx, kNoFiles);
    Progress(ctx, "\n");
    ScanInputs(ctx);
    // Allocation writes the label reports and the map before the errors that end the run.
    AllocateMemory(ctx);
    AnnouncePassTwo(ctx);
    OpenPassTwoOutputs(ctx);
    LinkModules(ctx);
    ClosePassTwoFiles(ctx);
    FinishImageFiles(ctx);
    if (ctx.options.symbol) WriteSymbolFile(ctx);
}

}  // namespace

// Runs one link in the kit's run shell; a fatal error or out-of-memory ends it
// with its exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    auto ctx = std::make_unique<Context>(console, settings.heap_limit);
    ctx->args = args;
    const host::ProgramTexts texts{"tvk", "TVK v2.02L", HelpText()};
    return host::RunProgram(console, args, &texts,
                            {.run = [&] {
                                 LinkProgram(*ctx);
                                 return 0;
                             },
                             .out_of_memory = [&]() -> int { FatalError(*ctx, kOutOfMemory); }});
}

}  // namespace tvk
