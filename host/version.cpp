#include "host/version.h"

namespace host {

std::string_view KitVersion() { return TVKIT_VERSION; }

std::string VersionLine(std::string_view executable, std::string_view program_version) {
    std::string line(executable);
    line.append(" (tvkit) ");
    line.append(KitVersion());
    line.append(", ");
    line.append(program_version);
    line.push_back('\n');
    return line;
}

}  // namespace host
