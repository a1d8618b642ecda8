// Fuzz target: the assembler's command line.
// The bundle's words are the arguments (or its ARGS line, when it has one); a small
// program prog.asm with an INCLUDE file, and a copy named prog.src, are always present.
#include "fuzz/assembler_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program = fuzz::CommandLineProgram(fuzz::RunAssembler);
    fuzz::RunBundle(program, data, size);
    return 0;
}
