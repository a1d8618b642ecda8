// The librarian TVR as a library: one call runs the program once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace tvr {

struct RunOptions {
    // Budget for the module entries, names and command files of one run.
    uint64_t heap_limit = host::HeapBudget::kDefaultLimit;
};

// Runs TVR with the arguments that follow the program name; returns the exit
// status (0 on success, 255 on any error).
int run(host::Console& console, const std::vector<std::string>& args,
        const RunOptions& options = {});

}  // namespace tvr
