#include "host/file_names.h"

namespace host {
namespace {

// Position of the first colon where the rule looks for one; npos when none.
size_t FirstColon(std::string_view name, DeviceRule device) {
    size_t from = device == DeviceRule::EndsWithColon ? 1 : 0;
    return name.size() > from ? name.find(':', from) : std::string_view::npos;
}

}  // namespace

// Index where the last component of a name begins.
size_t LastComponent(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The text after the drive of a name.
std::string_view WithoutDrive(std::string_view name, DeviceRule device) {
    size_t colon = FirstColon(name, device);
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Builds a kit file name from a typed one.
std::string KitFileName(std::string_view typed, std::string_view extension, ExtensionRule rule,
                        std::string_view bare_drive_fill, DeviceRule device) {
    std::string name;
    for (char c : typed)
        if (c != '"') name.push_back(c);

    size_t colon = FirstColon(name, device);
    if (colon == 1 && name.size() == 2) {
        // A bare drive names the fill on that drive, with this extension.
        name.append(bare_drive_fill);
        rule = ExtensionRule::Replace;
    } else if (colon != std::string::npos && colon != 1 &&
               (device == DeviceRule::ColonNotSecond || colon + 1 == name.size())) {
        return name;  // a device name
    }

    size_t dot = name.find('.', LastComponent(name));
    if (dot == std::string::npos) {
        name.append(extension);
    } else if (rule == ExtensionRule::Replace) {
        name.erase(dot);
        name.append(extension);
    }
    return name;
}

}  // namespace host
