// Building file names: quotes, drive prefixes, devices and default extensions.
#include "link/context.h"

namespace tvk {
namespace {

constexpr std::string_view kOutputExtensions[] = {".hex", ".map", ".sym", ".xrf"};

// Position where the last component of a host path begins (after the last '/' or '\').
size_t LastComponent(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

// Builds a file name from a name, a default extension and the force flag.
std::string MakeFileName(const Context& ctx, std::string_view name, std::string_view ext,
                         bool force) {
    std::string result;
    for (char c : name)
        if (c != '"') result.push_back(c);

    // A bare drive takes the first input's name, without its own drive prefix.
    if (result.size() >= 2 && result[1] == ':') {
        if (result.size() == 2 && !ctx.inputs.empty()) {
            std::string_view first = ctx.inputs.front().name;
            size_t colon = first.find(':');
            result.append(colon == std::string_view::npos ? first : first.substr(colon + 1));
            force = true;
        }
    }
    // A colon anywhere but second makes it a device name, used as it stands.
    size_t colon = result.find(':');
    if (colon != std::string::npos && colon != 1) return result;

    size_t from = LastComponent(result);
    size_t dot = result.find('.', from);
    if (force || dot == std::string::npos) {
        if (dot != std::string::npos) result.erase(dot);
        result.append(ext);
    }
    return result;
}

// Appends an input file; the first one gives the outputs their default names.
void AddInputFile(Context& ctx, std::string_view name, InputKind kind) {
    InputFile file;
    file.name = MakeFileName(ctx, name, ".rel", false);
    file.kind = kind;
    TakeHeap(ctx, sizeof(InputFile) + file.name.size());
    ctx.inputs.push_back(std::move(file));
    if (ctx.inputs.size() != 1) return;
    for (size_t slot = 0; slot < ctx.options.output_names.size(); ++slot) {
        std::string& out = ctx.options.output_names[slot];
        if (out.empty()) out = MakeFileName(ctx, ctx.inputs.front().name, kOutputExtensions[slot], true);
    }
}

}  // namespace tvk
