// The device names that stand for the console, the bit bucket and the printer.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class Device { None, Console, Null, Printer };

// CON/CON: is the console, NUL/NUL: discards, PRN/PRN:/LPT1:-LPT3: is the
// printer; case does not matter. Any other name is an ordinary file.
Device DeviceOf(std::string_view name);

// The host path of a kit file name: each '\' becomes a directory separator.
std::string HostPath(std::string_view name);

// Whether an executable of this name lies on the PATH.
bool ProgramOnPath(std::string_view program);

}  // namespace host
