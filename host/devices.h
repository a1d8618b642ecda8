// The device names that stand for the console, the bit bucket and the printer.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class Device { None, Console, Null, Printer };

// CON is the console, NUL discards, PRN and LPT1-LPT3 are the printer, each
// with or without a colon and with or without an extension after it (CON.err,
// NUL:.x); case does not matter. Any other name, and any name in a folder, is an
// ordinary file.
Device DeviceOf(std::string_view name);

// The host path of a kit file name: each '\' becomes a directory separator.
std::string HostPath(std::string_view name);

// Whether an executable of this name lies on the PATH.
bool ProgramOnPath(std::string_view program);

}  // namespace host
