#include "librarian/file_names.h"

#include "objfmt/link_item.h"

namespace tvr {
namespace {

constexpr std::string_view kBareDriveName = "library";

// Position where the last component of a name starts (after the last / or \).
size_t LastComponent(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

// Builds a file name from a typed name and an extension.
std::string FileNameWithExtension(std::string_view name, std::string_view extension,
                                  bool replace) {
    std::string result;
    for (char c : name)
        if (c != '"') result.push_back(c);
    size_t colon = result.find(':');
    if (colon != std::string::npos && colon != 1) return result;  // a device name
    if (colon == 1 && result.size() == 2) result += kBareDriveName;
    // On a host with directories the extension lies in the last component only.
    size_t dot = result.find('.', LastComponent(result));
    if (dot == std::string::npos) {
        result += extension;
    } else if (replace) {
        result.resize(dot);
        result += extension;
    }
    return result;
}

// Derives a module name from the name of its file.
std::string ModuleNameFromFile(std::string_view file_name) {
    std::string_view base = file_name.substr(LastComponent(file_name));
    if (base.size() >= 2 && base[1] == ':') base.remove_prefix(2);  // a drive prefix
    base = base.substr(0, base.find('.'));
    if (base.size() > objfmt::kMaxNameLength) base = base.substr(0, objfmt::kMaxNameLength);
    return std::string(base);
}

}  // namespace tvr
