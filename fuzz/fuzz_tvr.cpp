// Fuzz target: the librarian on an arbitrary library and command stream.
// The bundle's first file is lib.rel; by default the commands come from cmd.tvr
// (a ;;;FILE: section), and further files to add come from more sections.
#include "fuzz/bundle.h"
#include "librarian/librarian.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{"lib.rel", {"lib", "-f", "cmd", "-m"}, {},
                                       fuzz::RunWithin<tvr::Run, fuzz::kFuzzLimits>};
    fuzz::RunBundle(program, data, size);
    return 0;
}
