// Fuzz target: the assembler's command line.
// The bundle's words are the arguments (or its ARGS line, when it has one); a small
// program prog.asm with an INCLUDE file, and a copy named prog.src, are always present.
#include "fuzz/assembler_run.h"

namespace {

constexpr const char* kProgram =
    "        INCLUDE 'defs'\n"
    "        CSEG\n"
    "START:  LDA     #VALUE\n"
    "        JSR     EXT\n"
    "        PUBLIC  START\n"
    "        EXTRN   EXT\n"
    "        END     START\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{
        "args.txt",
        {},
        {{"prog.asm", kProgram}, {"prog.src", kProgram}, {"defs.lib", "VALUE   EQU     5\n"}},
        fuzz::RunAssembler,
        true};
    fuzz::RunBundle(program, data, size);
    return 0;
}
