// The librarian as the fuzz targets run it: in-process, with the fuzzing heap budget.
#pragma once

#include "fuzz/bundle.h"
#include "librarian/librarian.h"

namespace fuzz {

// Runs tvr once on the arguments.
inline int RunLibrarian(host::Console& console, const std::vector<std::string>& args) {
    tvr::RunSettings settings;
    settings.heap_limit = kFuzzHeapLimit;
    return tvr::run(console, args, settings);
}

}  // namespace fuzz
