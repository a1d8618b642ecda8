// Fuzz target: the linker on arbitrary REL files and libraries.
// The bundle's first file is a.rel; further files (b.rel, c.rel, ...) come from
// ;;;FILE: sections. By default a.rel is linked with b as a library and c as an
// iterative library, writing every output. Command files are left to fuzz_tvk_args.
#include "fuzz/bundle.h"
#include "link/linker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{
        "a.rel", {"-m", "-x", "a", "-l", "b", "-i", "c"}, {}, fuzz::RunWithin<tvk::Run, fuzz::kFuzzLimits>,
        false, true};
    fuzz::RunBundle(program, data, size);
    return 0;
}
