// The assembler as the fuzz targets run it: in-process, with the fuzzing heap budget.
#pragma once

#include "asm/assembler.h"
#include "fuzz/bundle.h"

namespace fuzz {

// Runs tvx6502 once on the arguments.
inline int run_assembler(host::Console& console, const std::vector<std::string>& args) {
    tvx::RunOptions options;
    options.heap_limit = kFuzzHeapLimit;
    return tvx::run(console, args, options);
}

}  // namespace fuzz
