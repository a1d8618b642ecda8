// The kit's programs as one call for the browser page: a run is a call with
// its arguments, on the module's in-memory folder, not a process. The page
// writes the input files into the folder, calls tvkit_run, then reads the
// console text and the folder back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asm/assembler.h"
#include "host/console.h"
#include "librarian/librarian.h"
#include "link/linker.h"
#include "tvdump/dump.h"
#include "tvsim/tvsim.h"

namespace {

// What the last run wrote to its console, kept until the next run.
struct LastRun {
    std::string out;
    std::string err;
};
LastRun last_run;

// The standard input of a run in the page: empty.
const std::string kNoInput;

// Runs one program with its settings and the page's heap budget.
template <typename Settings>
int RunWith(int (*run)(host::Console&, const std::vector<std::string>&, const Settings&), host::Console& console,
            const std::vector<std::string>& args, Settings settings, uint64_t heap_limit) {
    settings.heap_limit = heap_limit;
    return run(console, args, settings);
}

// Runs one program of the kit on a captured console; 127 for a name that is none of them.
int RunProgram(std::string_view program, host::Console& console, const std::vector<std::string>& args,
               uint64_t heap_limit) {
    if (program == "tvx6502") return RunWith(tvx::Run, console, args, tvx::RunSettings{}, heap_limit);
    if (program == "tvk") return RunWith(tvk::Run, console, args, tvk::RunSettings{}, heap_limit);
    if (program == "tvr") return RunWith(tvr::Run, console, args, tvr::RunSettings{}, heap_limit);
    if (program == "tvdump") return RunWith(tvdump::Run, console, args, tvdump::RunSettings{}, heap_limit);
    if (program == "tvsim") {
        tvsim::RunSettings settings;
        settings.input = &kNoInput;  // the page has no keyboard stream: --getc reads $00
        return RunWith(tvsim::Run, console, args, settings, heap_limit);
    }
    console.Err(std::string(program) + ": not a program of the kit\n");
    return 127;
}

}  // namespace

extern "C" {

// Runs `program` with argc arguments (the program name not among them) and a
// heap budget of heap_limit bytes (0: the programs' own budget); returns the
// exit status.
int tvkit_run(const char* program, int argc, const char* const* argv, double heap_limit) {
    std::vector<std::string> args(argv, argv + argc);
    host::Console console = host::Console::captured();
    uint64_t limit = heap_limit > 0 ? static_cast<uint64_t>(heap_limit) : host::HeapBudget::kDefaultLimit;
    int status = RunProgram(program, console, args, limit);
    console.Flush();
    last_run.out = console.OutText();
    last_run.err = console.ErrText();
    return status;
}

// The last run's standard output and standard error, as bytes and their count.
const char* tvkit_stdout() { return last_run.out.data(); }
int tvkit_stdout_size() { return static_cast<int>(last_run.out.size()); }
const char* tvkit_stderr() { return last_run.err.data(); }
int tvkit_stderr_size() { return static_cast<int>(last_run.err.size()); }

}  // extern "C"
