// Fuzz target: the walk's shortcut changes nothing. Each source bundle (as the
// fuzz_tvx6502 target reads them) is assembled walking every node of the syntax
// network and again with the shortcut; any difference in status, console texts or
// files is a finding.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/assembler_run.h"
#include "fuzz/assembler_walk.h"

namespace {

// Both walks in the bundle's folder (the current one while the program runs).
int RunBothWalks(host::Console&, const std::vector<std::string>& args) {
    fuzz::WalkComparison c =
        fuzz::CompareWalks(std::filesystem::current_path(), args, fuzz::AssemblerFuzzSettings());
    if (!c.difference.empty()) {
        std::fprintf(stderr, "the walk's shortcut changed the run: %s\n", c.difference.c_str());
        std::abort();
    }
    return c.shortcut.status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Program program = fuzz::SourceProgram(RunBothWalks);
    fuzz::RunBundle(program, data, size);
    return 0;
}
