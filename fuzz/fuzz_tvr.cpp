// Fuzz target: the librarian on an arbitrary library and command stream.
// The bundle's first file is lib.rel; by default the commands come from cmd.tvr
// (a ;;;FILE: section), and further files to add come from more sections.
#include "fuzz/bundle.h"
#include "librarian/librarian.h"

namespace {

// Runs tvr with the fuzzing heap budget.
int run_librarian(host::Console& console, const std::vector<std::string>& args) {
    tvr::RunOptions options;
    options.heap_limit = fuzz::kFuzzHeapLimit;
    return tvr::run(console, args, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program{"lib.rel", {"lib", "-f", "cmd", "-m"}, {}, run_librarian};
    fuzz::run_bundle(program, data, size);
    return 0;
}
