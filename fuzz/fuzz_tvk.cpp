// Fuzz target: the linker on arbitrary REL files and libraries.
// The bundle's first file is a.rel; further files (b.rel, c.rel, ...) come from
// ;;;FILE: sections. By default a.rel is linked with b as a library and c as an
// iterative library, writing every output.
#include "fuzz/bundle.h"
#include "link/linker.h"

namespace {

// Runs tvk with the fuzzing heap budget.
int run_linker(host::Console& console, const std::vector<std::string>& args) {
    tvk::RunSettings settings;
    settings.heap_limit = fuzz::kFuzzHeapLimit;
    return tvk::run(console, args, settings);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{
        "a.rel", {"-m", "-x", "a", "-l", "b", "-i", "c"}, {}, run_linker};
    fuzz::run_bundle(program, data, size);
    return 0;
}
