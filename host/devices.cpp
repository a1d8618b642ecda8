/*
 * Sorts kit file names into devices and ordinary files, turns them into host paths, and searches
 * PATH for a program; the three functions share no state.
 */
#include "host/devices.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace host {

Device DeviceOf(std::string_view name) {
    // As on the system these names come from, an extension after a device name
    // (CON.err, PRN.prn) still means the device.
    if (name.find_first_of("/\\") != std::string_view::npos) return Device::None;  // in a folder
    std::string_view stem = name.substr(0, name.find('.'));
    // The extension is cut first, so NUL:.x becomes NUL: and then NUL; just one colon goes, so
    // CON:: stays an ordinary name.
    if (!stem.empty() && stem.back() == ':') stem.remove_suffix(1);
    std::string up;
    // toupper is undefined for negative values, hence the cast for bytes above 127.
    for (char c : stem) up.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (up == "CON") return Device::Console;
    if (up == "NUL") return Device::Null;
    if (up == "PRN" || up == "LPT1" || up == "LPT2" || up == "LPT3") return Device::Printer;
    return Device::None;
}

std::string HostPath(std::string_view name) {
    std::string p(name);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

bool ProgramOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    for (;;) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        // An empty PATH entry, as in "/bin::/usr/bin" or after a trailing colon, means the current
        // folder.
        std::string full(dir.empty() ? std::string_view(".") : dir);
        full.push_back('/');
        full.append(program);
        if (::access(full.c_str(), X_OK) == 0) return true;
        // Tested after the lookup, so the last entry is tried too.
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace host
