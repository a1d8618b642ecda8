// tvdump: shows what REL files and libraries hold, and writes label files for
// debuggers from the linker's map and the assemblers' cross-reference files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace tvdump {

struct RunSettings : host::RunLimits {};

// Exit statuses of a run.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusBadInput = 1;  // malformed input, or a file that cannot be read
inline constexpr int kStatusUsage = 2;     // the command line is wrong

// Runs tvdump on the arguments (program name excluded); returns the exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings = {});

}  // namespace tvdump
