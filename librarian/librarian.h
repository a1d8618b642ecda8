// The librarian TVR as a library: one call runs the program once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace tvr {

// The points of a run at which a test may stop it as a kill would.
enum class RunStep {
    LibraryLoaded,     // the temporary file is held and the library read
    ModuleWritten,     // one more module is in the temporary file (the new library is cut here)
    TemporaryWritten,  // the new library is complete and synced under the temporary name
    BackupMade,        // the backup name holds the old library
    LibraryReplaced,   // the new library is under the library's name
};

// Settings of a run that are not on the command line; the limits bound the
// module entries, names and command files of one run.
struct RunSettings : host::RunLimits {
    // Called at each step of the run (tests only); whatever it throws, other
    // than the run's own errors, leaves the run there, as a kill would.
    std::function<void(RunStep)> step_hook;
};

// Runs TVR with the arguments that follow the program name; returns the exit
// status (0 on success, 255 on any error).
int Run(host::Console& console, const std::vector<std::string>& args,
        const RunSettings& settings = {});

}  // namespace tvr
