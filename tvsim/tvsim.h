// The simulator and test runner tvsim as a library: one call runs one command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace tvsim {

// Settings of a run that are not on the command line.
struct RunSettings : host::RunLimits {
    // The program's standard input when set (tests, fuzzers); otherwise the process's.
    const std::string* input = nullptr;
    // A cycle limit that no command line can raise (fuzzers); 0: none.
    uint64_t cycle_ceiling = 0;
    // Whether sim65's open hook may open host files (fuzzers say no: a program's
    // name could lead anywhere).
    bool host_files = true;
};

// Runs the simulator on the arguments (program name excluded); returns the exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings = {});

}  // namespace tvsim
