// The linker TVK as a library: one call links one command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace tvk {

// Settings of a run that are not on the command line.
struct RunSettings : host::RunLimits {};

// Runs the linker on the arguments (program name excluded); returns the exit status 0 or 1.
int Run(host::Console& console, const std::vector<std::string>& args,
        const RunSettings& settings = {});

}  // namespace tvk
