// Fuzz target: the assembler on arbitrary source bytes.
// The bundle's first file is prog.asm; INCLUDE files come from ;;;FILE: sections.
// By default every output is written: REL module, HEX, symbols, listing, cross-reference.
#include "fuzz/assembler_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program = fuzz::SourceProgram(fuzz::RunAssembler);
    fuzz::RunBundle(program, data, size);
    return 0;
}
