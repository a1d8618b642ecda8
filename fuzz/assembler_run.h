// The assembler as the fuzz targets run it: in-process, with a small heap budget.
#pragma once

#include "asm/assembler.h"
#include "fuzz/bundle.h"

namespace fuzz {

// The assembler's budget is smaller still: a macro or repeat block that calls itself
// expands until the budget is gone, listing every level, so the budget sets the time
// such an input takes. 512 KiB is plenty for ordinary inputs; those that need more
// take the out-of-memory path, which is worth fuzzing too.
inline constexpr uint64_t kAssemblerFuzzHeapLimit = uint64_t{512} << 10;

// Runs tvx6502 once on the arguments.
inline int RunAssembler(host::Console& console, const std::vector<std::string>& args) {
    tvx::RunOptions options;
    options.heap_limit = kAssemblerFuzzHeapLimit;
    return tvx::run(console, args, options);
}

}  // namespace fuzz
