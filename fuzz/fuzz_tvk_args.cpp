// Fuzz target: the linker's command line and command files.
// The bundle's first file is the command file cmd.tvk, read through -f cmd unless
// an ARGS line gives the command line; a.rel and lib.rel are always present.
#include "fuzz/bundle.h"
#include "link/linker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{
        "cmd.tvk",
        {"-f", "cmd"},
        {{"a.rel", fuzz::SampleRel("A", 1)}, {"lib.rel", fuzz::SampleRel("L", 3)}},
        fuzz::RunWithin<tvk::Run, fuzz::kFuzzLimits>};
    fuzz::RunBundle(program, data, size);
    return 0;
}
