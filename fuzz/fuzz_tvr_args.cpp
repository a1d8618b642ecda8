// Fuzz target: the librarian's command line and command files.
// The bundle's first file is the command file cmd.tvr, read through lib -f cmd
// unless an ARGS line gives the command line; lib.rel and x.rel are always present.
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
    static const fuzz::Program program{
        "cmd.tvr",
        {"lib", "-f", "cmd"},
        {{"lib.rel", fuzz::sample_rel("L", 3)}, {"x.rel", fuzz::sample_rel("X", 2)}},
        run_librarian};
    fuzz::run_bundle(program, data, size);
    return 0;
}
