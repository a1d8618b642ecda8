#include "librarian/file_names.h"

#include "host/file_names.h"
#include "objfmt/link_item.h"

namespace tvr {
namespace {

// A bare drive names the file "library" on that drive.
constexpr std::string_view kBareDriveName = "library";

}  // namespace

// Builds a file name from a typed name and an extension.
std::string FileNameWithExtension(std::string_view name, std::string_view extension,
                                  host::ExtensionRule rule) {
    return host::KitFileName(name, extension, rule, kBareDriveName, host::DeviceRule::ColonNotSecond);
}

// Derives a module name from the name of its file.
std::string ModuleNameFromFile(std::string_view file_name) {
    std::string_view base = file_name.substr(host::LastComponent(file_name));
    if (base.size() >= 2 && base[1] == ':') base.remove_prefix(2);  // a drive prefix
    base = base.substr(0, base.find('.'));
    if (base.size() > objfmt::kMaxNameLength) base = base.substr(0, objfmt::kMaxNameLength);
    return std::string(base);
}

}  // namespace tvr
