// Reading REL files, creating and closing output files, and reading items with -u folding.
#include "objfmt/item_reader.h"
#include "link/context.h"

namespace tvk {
namespace {

// ASCII upper case, whatever the locale.
char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

}  // namespace

// Reads a whole input file into bytes (error 2 when it cannot be opened, 3 when
// reading fails). The progress lines reach the screen first, since opening a
// pipe can wait; the file is remembered so that no output of the run replaces it.
void ReadInputFile(Context& ctx, std::string_view name, std::vector<uint8_t>& bytes) {
    ctx.console.Flush();
    std::unique_ptr<host::File> in = host::OpenRead(name);
    if (!in) FatalError(ctx, kCannotOpen, {name});
    ctx.run_files.AddInput(*in);
    uint8_t buf[65536];
    for (;;) {
        size_t n = in->Read(buf, sizeof buf);
        if (n == 0) break;
        ctx.heap.ChargeHeap(n);
        bytes.insert(bytes.end(), buf, buf + n);
    }
    bool read_ok = !in->failed();
    if (!in->Close() || !read_ok) FatalError(ctx, kCloseError, {name});
}

// Reads a whole REL file into memory, letting go of the one read before. Both
// passes read a REL file, so it must be a regular file: a pipe or a device,
// which could not be read again, is error 2 before anything waits on it.
void LoadRelFile(Context& ctx, RelFile& file, std::string_view name) {
    CloseRelFile(ctx, file);
    if (!host::IsRegularFile(name)) FatalError(ctx, kCannotOpen, {name});
    file.name = std::string(name);
    ReadInputFile(ctx, name, file.bytes);
    file.open = true;
    file.view = file.bytes;
}

// Points the file at the bytes the scan kept for this input, letting go of the file read before.
void UseKeptInput(Context& ctx, RelFile& file, const InputFile& input) {
    CloseRelFile(ctx, file);
    file.name = input.name;
    file.open = true;
    file.view = input.kept;
}

// Keeps the bytes of a file the scan read for the linking pass while the kept
// bytes stay within kKeptInputLimit; otherwise lets go of them.
void KeepOrCloseInput(Context& ctx, RelFile& file, InputFile& input) {
    if (ctx.kept_input_bytes + file.bytes.size() > kKeptInputLimit) {
        CloseRelFile(ctx, file);
        return;
    }
    ctx.kept_input_bytes += file.bytes.size();  // still charged, now to the input
    input.kept = std::move(file.bytes);
    input.is_kept = true;
    file = RelFile{};
}

// Lets go of every input's kept bytes.
void DropKeptInputs(Context& ctx) {
    for (InputFile& input : ctx.inputs) {
        input.kept = {};
        input.is_kept = false;
    }
    ctx.heap.Give(ctx.kept_input_bytes);
    ctx.kept_input_bytes = 0;
}

// Lets go of the bytes of the REL file last read.
void CloseRelFile(Context& ctx, RelFile& file) {
    ctx.heap.Give(file.bytes.size());
    file.bytes = {};
    file.name.clear();
    file.open = false;
    file.view = {};
}

// Creates an output file, written under a temporary until it is closed; a name
// that cannot be created, or that meets an input (named so far, command files
// included) or another output of the run, is error 2.
std::unique_ptr<host::File> CreateOutput(Context& ctx, const std::string& name) {
    for (; ctx.inputs_registered < ctx.inputs.size(); ++ctx.inputs_registered)
        ctx.run_files.AddInput(ctx.inputs[ctx.inputs_registered].name);
    std::unique_ptr<host::File> file = host::CreateFile(ctx.console, name, &ctx.run_files);
    if (!file) FatalError(ctx, kCannotOpen, {name});
    return file;
}

// Closes an output file, which puts it in place; a failed write or close is error 3.
void CloseOutput(Context& ctx, std::unique_ptr<host::File>& file, const std::string& name) {
    if (!file) return;
    bool ok = file->Commit();
    file.reset();
    if (!ok) FatalError(ctx, kCloseError, {name});
}

// Writes text to an output. The first failed write ends it: error 3 at once,
// and the unfinished file is removed as the run unwinds.
void WriteOutput(Context& ctx, host::File& file, OutputSlot slot, std::string_view text) {
    if (!file.WriteText(text)) FatalError(ctx, kCloseError, {ctx.options.output_names[slot]});
}

// Reads one item; with -u every name (and an RpnExternal's symbol) is folded to upper case.
objfmt::ReadStatus ReadFoldedItem(const Context& ctx, objfmt::BitReader& bits, LinkItem& item) {
    objfmt::ReadStatus status = objfmt::ReadItem(bits, item);
    if (status != objfmt::ReadStatus::Ok || !ctx.options.fold) return status;
    if (item.kind != objfmt::ItemKind::Special || !objfmt::HasNameField(item.code)) return status;
    size_t from = 0;
    if (item.code == LinkItemCode::ExtensionItem) {
        if (static_cast<uint8_t>(item.name[0]) != objfmt::kExtRpnExternal) return status;
        from = 1;
    }
    for (size_t i = from; i < item.count; ++i) item.name[i] = ToUpper(item.name[i]);
    return status;
}

}  // namespace tvk
