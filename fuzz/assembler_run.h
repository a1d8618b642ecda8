// The assembler as the fuzz targets run it: in-process, with a small heap budget.
#pragma once

#include "asm/assembler.h"
#include "fuzz/bundle.h"

namespace fuzz {

// The assembler's budget is smaller still: a macro or repeat block that calls itself
// expands until the budget is gone, so the budget bounds the time such an input
// takes. 512 KiB is plenty for ordinary inputs; those that need more take the
// out-of-memory path, which is worth fuzzing too.
inline constexpr uint64_t kAssemblerFuzzHeapLimit = uint64_t{512} << 10;

// The budget alone does not bound the time: a repeat count of millions takes no
// memory, and a macro that calls itself and runs a short recursion at each level
// reads hundreds of lines per frame. Under the fuzz build's instrumentation one
// listed line takes 40-300 us (most for a DB of 40 values), so the fuzzed runs
// also end, as out of memory ends them, after this many lines read (source and
// expanded lines of both passes together): at most about a second, twice that
// for the walk target's two runs. Every seed reads fewer than 1024 lines; of the
// 2475 inputs a 25-minute run kept, 5 that do not run out of memory anyway read
// more than 4096 (macro calls erring thousands of times). Ordinary runs have no
// such limit.
inline constexpr uint64_t kAssemblerFuzzLineLimit = uint64_t{1} << 12;

// The settings of every fuzzed assembler run.
inline tvx::RunSettings AssemblerFuzzSettings() {
    tvx::RunSettings settings;
    settings.heap_limit = kAssemblerFuzzHeapLimit;
    settings.line_limit = kAssemblerFuzzLineLimit;
    return settings;
}

// Runs tvx6502 once on the arguments.
inline int RunAssembler(host::Console& console, const std::vector<std::string>& args) {
    return tvx::Run(console, args, AssemblerFuzzSettings());
}

// The assembler on arbitrary source bytes: the bundle's first file is prog.asm, INCLUDE
// files come from ;;;FILE: sections, and by default every output is written.
inline Program SourceProgram(int (*run)(host::Console&, const std::vector<std::string>&)) {
    return Program{"prog.asm", {"prog", "-r", "-p", "-x"}, {}, run};
}

// The assembler's command line: the bundle's words are the arguments (or its ARGS line,
// when it has one); a small program prog.asm with an INCLUDE file, and a copy named
// prog.src, are always present.
inline Program CommandLineProgram(int (*run)(host::Console&, const std::vector<std::string>&)) {
    static constexpr const char* kProgram =
        "        INCLUDE 'defs'\n"
        "        CSEG\n"
        "START:  LDA     #VALUE\n"
        "        JSR     EXT\n"
        "        PUBLIC  START\n"
        "        EXTRN   EXT\n"
        "        END     START\n";
    return Program{"args.txt",
                   {},
                   {{"prog.asm", kProgram}, {"prog.src", kProgram}, {"defs.lib", "VALUE   EQU     5\n"}},
                   run,
                   true};
}

}  // namespace fuzz
