// Reading REL files, creating and closing output files, and reading items with -u folding.
#include "objfmt/item_reader.h"
#include "link/context.h"

namespace tvk {
namespace {

// ASCII upper case, whatever the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

}  // namespace

// Reads a whole input file into bytes (error 2 when it cannot be opened, 3 when reading fails).
void read_input_file(Context& ctx, std::string_view name, std::vector<uint8_t>& bytes) {
    std::unique_ptr<host::File> in = host::open_read(name);
    if (!in) fatal_error(ctx, kCannotOpen, {name});
    uint8_t buf[65536];
    for (;;) {
        size_t n = in->read(buf, sizeof buf);
        if (n == 0) break;
        take_heap(ctx, n);
        bytes.insert(bytes.end(), buf, buf + n);
    }
    bool read_ok = !in->failed();
    if (!in->close() || !read_ok) fatal_error(ctx, kCloseError, {name});
}

// Reads a whole REL file into memory, letting go of the one read before.
void load_rel_file(Context& ctx, RelFile& file, std::string_view name) {
    close_rel_file(ctx, file);
    file.name = std::string(name);
    read_input_file(ctx, name, file.bytes);
    file.open = true;
}

// Lets go of the bytes of the REL file last read.
void close_rel_file(Context& ctx, RelFile& file) {
    give_heap(ctx, file.bytes.size());
    file.bytes = {};
    file.name.clear();
    file.open = false;
}

// Creates an output file; a name that cannot be created or that meets an input is error 2.
std::unique_ptr<host::File> create_output(Context& ctx, const std::string& name) {
    std::vector<host::FileIdentity> inputs;
    inputs.reserve(ctx.inputs.size());
    for (const InputFile& in : ctx.inputs) {
        host::FileIdentity id = host::identity_of(in.name);
        if (id.valid) inputs.push_back(id);
    }
    std::unique_ptr<host::File> file = host::create_file(ctx.console, name, &inputs);
    if (!file) fatal_error(ctx, kCannotOpen, {name});
    return file;
}

// Closes an output file; a failed write or close is error 3.
void close_output(Context& ctx, std::unique_ptr<host::File>& file, const std::string& name) {
    if (!file) return;
    bool ok = file->close();
    file.reset();
    if (!ok) fatal_error(ctx, kCloseError, {name});
}

// Reads one item; with -u every name (and an RpnExternal's symbol) is folded to upper case.
objfmt::ReadStatus read_folded_item(const Context& ctx, objfmt::BitReader& bits, LinkItem& item) {
    objfmt::ReadStatus status = objfmt::read_item(bits, item);
    if (status != objfmt::ReadStatus::Ok || !ctx.options.fold) return status;
    if (item.kind != objfmt::ItemKind::Special || !objfmt::has_name_field(item.code)) return status;
    size_t from = 0;
    if (item.code == LinkItemCode::ExtensionItem) {
        if (static_cast<uint8_t>(item.name[0]) != objfmt::kExtRpnExternal) return status;
        from = 1;
    }
    for (size_t i = from; i < item.count; ++i) item.name[i] = upper(item.name[i]);
    return status;
}

}  // namespace tvk
