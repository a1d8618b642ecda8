// File names as the kit writes them: [d:]filename[.ext], with the host's
// directories taken into account when the extension is looked for.
#include <string>

#include "asm/options.h"

namespace tvx {
namespace {

// Index where the last path component of a name begins.
size_t LastComponent(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

// Builds a file name from a name, a default extension and the derived flag.
std::string BuildFileName(std::string_view name, std::string_view default_ext, bool derived,
                          std::string_view source_name) {
    std::string result;
    for (char c : name)
        if (c != '"') result.push_back(c);

    size_t colon = result.size() > 1 ? result.find(':', 1) : std::string::npos;
    if (colon != std::string::npos) {
        if (colon + 1 == result.size() && colon != 1) return result;  // a device such as PRN:
        if (colon == 1 && result.size() == 2) {
            // A bare drive: take the source name without its own drive.
            if (!source_name.empty()) {
                size_t src_colon = source_name.size() > 1 ? source_name.find(':', 1)
                                                          : std::string_view::npos;
                result.append(src_colon == std::string_view::npos ? source_name
                                                                  : source_name.substr(src_colon + 1));
            }
            derived = true;
        }
    }

    size_t dot = result.find('.', LastComponent(result));
    if (derived || dot == std::string::npos) {
        if (dot != std::string::npos) result.erase(dot);
        result.append(default_ext);
    }
    return result;
}

// The module name: the base name after the last separator and colon, at most
// 16 characters, cut at its first ".".
std::string ModuleNameOf(std::string_view source_name) {
    std::string_view base = source_name.substr(LastComponent(source_name));
    size_t colon = base.rfind(':');
    if (colon != std::string_view::npos) base = base.substr(colon + 1);
    base = base.substr(0, 16);
    size_t dot = base.find('.');
    if (dot != std::string_view::npos) base = base.substr(0, dot);
    return std::string(base);
}

}  // namespace tvx
