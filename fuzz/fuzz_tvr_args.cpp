// Fuzz target: the librarian's command line and command files.
// The bundle's first file is the command file cmd.tvr, read through lib -f cmd
// unless an ARGS line gives the command line; lib.rel and x.rel are always present.
#include "fuzz/bundle.h"
#include "librarian/librarian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{
        "cmd.tvr",
        {"lib", "-f", "cmd"},
        {{"lib.rel", fuzz::SampleRel("L", 3)}, {"x.rel", fuzz::SampleRel("X", 2)}},
        fuzz::RunWithin<tvr::Run, fuzz::kFuzzLimits>};
    fuzz::RunBundle(program, data, size);
    return 0;
}
