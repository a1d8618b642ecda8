// tvdump as the fuzz target runs it: in-process, with the fuzzing heap budget.
#pragma once

#include "fuzz/bundle.h"
#include "tvdump/dump.h"

namespace fuzz {

// Runs tvdump once on the arguments.
inline int RunDump(host::Console& console, const std::vector<std::string>& args) {
    tvdump::RunSettings settings;
    settings.heap_limit = kFuzzHeapLimit;
    return tvdump::Run(console, args, settings);
}

}  // namespace fuzz
