// The version of the kit, one for every program, and the line of --version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The kit's version, as the build gives it ("1.0.0").
std::string_view KitVersion();

// The line that --version prints, for example
// "tvx6502 (tvkit) 1.0.0, TVX6502 v1.85L": the executable, the kit's version and
// the program's own name and version from its banner.
std::string VersionLine(std::string_view executable, std::string_view program_version);

// The text that "--help" or "--version" asks for when it is a program's only
// argument (the help text or the version line); nothing for any other command
// line, which keeps its meaning.
std::optional<std::string> HelpOrVersion(const std::vector<std::string>& args, std::string_view help_text,
                                         std::string_view executable, std::string_view program_version);

}  // namespace host
