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
inline constexpr host::RunLimits kAssemblerFuzzLimits{kAssemblerFuzzHeapLimit};

// Runs tvx6502 once on the arguments.
inline constexpr auto RunAssembler = RunWithin<tvx::Run, kAssemblerFuzzLimits>;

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
