// Building file names: quotes, drive prefixes, devices and default extensions.
#include "link/context.h"

namespace tvk {
// Builds a file name from a name and a default extension; a bare drive takes the
// first input's name.
std::string MakeFileName(const Context& ctx, std::string_view name, std::string_view ext,
                         host::ExtensionRule rule) {
    using host::DeviceRule;
    std::string_view first = ctx.inputs.empty() ? std::string_view()
                                                : host::WithoutDrive(ctx.inputs.front().name,
                                                                     DeviceRule::ColonNotSecond);
    return host::KitFileName(name, ext, rule, first, DeviceRule::ColonNotSecond);
}

// Appends an input file; the first one gives the outputs their default names.
void AddInputFile(Context& ctx, std::string_view name, InputKind kind) {
    InputFile file;
    file.name = MakeFileName(ctx, name, ".rel", host::ExtensionRule::KeepTyped);
    file.kind = kind;
    ctx.heap.ChargeHeap(sizeof(InputFile) + file.name.size());
    ReserveOneMore(ctx, ctx.inputs);
    ctx.inputs.push_back(std::move(file));
    if (ctx.inputs.size() != 1) return;
    for (OutputSlot slot : {OutputSlot::Hex, OutputSlot::Map, OutputSlot::Symbol, OutputSlot::CrossReference,
                            OutputSlot::Binary}) {
        std::string& out = ctx.options.output_names[slot];
        if (out.empty()) out = MakeFileName(ctx, ctx.inputs.front().name, kOutputExtensions[slot],
                                           host::ExtensionRule::Replace);
    }
}

}  // namespace tvk
