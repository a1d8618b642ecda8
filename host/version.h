// The version of the kit, one for every program, and the line of --version.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The kit's version, as the build gives it ("1.0.0").
std::string_view KitVersion();

// The line that --version prints, for example
// "tvx6502 (tvkit) 1.0.0, TVX6502 v1.85L": the executable, the kit's version and
// the program's own name and version from its banner.
std::string VersionLine(std::string_view executable, std::string_view program_version);

}  // namespace host
