/*
 * Builds the help or version text as an owned string and leaves the printing to the caller.
 */
#include "host/version.h"

namespace host {

std::string_view KitVersion() { return TVKIT_VERSION; }

std::string VersionLine(std::string_view executable, std::string_view program_version) {
    std::string line(executable);
    line.append(" (tvkit) ");
    line.append(KitVersion());
    line.append(", ");
    line.append(program_version);
    // RunProgram prints the text as it stands, so the line brings its own end.
    line.push_back('\n');
    return line;
}

std::optional<std::string> HelpOrVersion(const std::vector<std::string>& args, std::string_view help_text,
                                         std::string_view executable, std::string_view program_version) {
    // Tested first so that args[0] exists; "--help x" counts two and gives nothing.
    if (args.size() != 1) return std::nullopt;
    if (args[0] == "--help") return std::string(help_text);
    if (args[0] == "--version") return VersionLine(executable, program_version);
    return std::nullopt;
}

}  // namespace host
