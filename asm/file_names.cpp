// File names as the kit writes them: [d:]filename[.ext], with the host's
// directories taken into account when the extension is looked for.
#include <string>

#include "asm/options.h"
#include "host/file_names.h"

namespace tvx {

// Builds a file name from a name, a default extension and the derived flag; a
// bare drive takes the name of the file being read.
std::string BuildFileName(std::string_view name, std::string_view default_ext, bool derived,
                          std::string_view source_name) {
    using host::DeviceRule;
    return host::KitFileName(name, default_ext,
                             derived ? host::ExtensionRule::Replace : host::ExtensionRule::KeepTyped,
                             host::WithoutDrive(source_name, DeviceRule::EndsWithColon),
                             DeviceRule::EndsWithColon);
}

// The module name: the base name after the last separator and colon, at most
// 16 characters, cut at its first ".".
std::string ModuleNameOf(std::string_view source_name) {
    std::string_view base = source_name.substr(host::LastComponent(source_name));
    size_t colon = base.rfind(':');
    if (colon != std::string_view::npos) base = base.substr(colon + 1);
    base = base.substr(0, 16);
    size_t dot = base.find('.');
    if (dot != std::string_view::npos) base = base.substr(0, dot);
    return std::string(base);
}

}  // namespace tvx
