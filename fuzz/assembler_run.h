// The assembler as the fuzz targets run it: in-process, with the fuzzing heap budget.
#pragma once

#include "asm/assembler.h"
#include "fuzz/bundle.h"

namespace fuzz {

// The assembler's budget is smaller still: a macro or repeat block that calls itself
// expands until the budget is gone, listing every level, so the budget sets the time
// such an input takes. 2 MiB holds every input the fuzzer makes many times over.
inline constexpr uint64_t kAssemblerFuzzHeapLimit = uint64_t{2} << 20;

// Runs tvx6502 once on the arguments.
inline int run_assembler(host::Console& console, const std::vector<std::string>& args) {
    tvx::RunOptions options;
    options.heap_limit = kAssemblerFuzzHeapLimit;
    return tvx::run(console, args, options);
}

}  // namespace fuzz
