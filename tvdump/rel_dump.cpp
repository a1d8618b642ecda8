/*
 * Dumps REL files one after another through a single output object, JSON or text, that lasts for
 * the whole run. For each file, a decoder hands over one module at a time, and each is passed to
 * the output before the next is decoded. The output sees BeginFile first, then the modules, then
 * either EndOfFile or FileFault, and EndFile last; Finish comes once, after all files.
 */
#include "tvdump/rel_dump.h"

#include <vector>

#include "tvdump/module_decoder.h"
#include "tvdump/options.h"
#include "tvdump/text_format.h"

namespace tvdump {

// Module after module until EndFile or the first fault; a fault is reported on
// standard error too, with the file, the module and the byte.
bool DumpRelBytes(Context& ctx, ModuleOutput& out, const std::string& name, std::span<const uint8_t> bytes) {
    out.BeginFile(name, bytes);
    const bool keep_items = ctx.options.mode == Mode::Items;
    FileDecoder decoder(ctx, bytes, keep_items);
    bool ok = true;
    for (;;) {
        ModuleInfo m;
        FileDecoder::Step step = decoder.Next(m);
        if (step == FileDecoder::Step::EndOfFile) {
            out.EndOfFile(decoder.end_file_bit());
            break;
        }
        // A fault may strike inside a module or between two. Inside one, what m holds so far is
        // still shown, and the fault is then tied to it.
        const bool in_module = step == FileDecoder::Step::Module || decoder.fault_in_module();
        if (in_module) out.Module(m);
        if (step == FileDecoder::Step::Fault) {
            out.FileFault(decoder.fault(), in_module ? &m : nullptr);
            ctx.Fault(NameText(name) + ": " + (in_module ? ModuleLabel(m) + ", " : std::string()) +
                      FaultLine(decoder.fault()));
            ok = false;
        }
        // Comes before the break, so the charge of a module cut short by a fault is handed back
        // too.
        ctx.Give(m.charged);
        if (!ok) break;
    }
    out.EndFile();
    return ok;
}

void DumpRelFiles(Context& ctx) {
    std::unique_ptr<ModuleOutput> out = ctx.options.json ? MakeJsonOutput(ctx) : MakeTextOutput(ctx);
    for (const std::string& given : ctx.options.files) {
        if (ctx.OutputLost()) break;  // the driver reports it
        const std::string name = RelFileName(given);
        std::vector<uint8_t> bytes;
        if (!ReadInputFile(ctx, name, bytes)) {
            ctx.Fault("cannot open " + NameText(name));
            out->Unreadable(name);
            continue;
        }
        // The result can be dropped here: a fault has already gone to ctx, and the next file is
        // dumped regardless.
        DumpRelBytes(ctx, *out, name, bytes);
        ReleaseInputFile(ctx, bytes);
    }
    out->Finish();
}

}  // namespace tvdump
