// The linker as the fuzz targets run it: in-process, with the fuzzing heap budget.
#pragma once

#include "fuzz/bundle.h"
#include "link/linker.h"

namespace fuzz {

// Runs tvk once on the arguments.
inline int RunLinker(host::Console& console, const std::vector<std::string>& args) {
    tvk::RunSettings settings;
    settings.heap_limit = kFuzzHeapLimit;
    return tvk::run(console, args, settings);
}

}  // namespace fuzz
