#include "librarian/librarian.h"

#include <new>

#include "host/fatal.h"
#include "host/run_shell.h"
#include "host/version.h"
#include "librarian/errors.h"
#include "librarian/arguments.h"
#include "librarian/commands.h"
#include "librarian/context.h"
#include "librarian/file_names.h"
#include "librarian/library_guard.h"
#include "librarian/library_names.h"
#include "librarian/module_list.h"
#include "librarian/rebuild.h"
#include "librarian/usage.h"

namespace tvr {
namespace {

constexpr int kUsageStatus = 255;

// Loads the library's module list; loading is not a change of the list.
void LoadLibrary(Librarian& lib) {
    LoadRelFile(lib, lib.names.library, true);
    lib.library_changed = false;
}

// One whole run, phase by phase.
void RunLibrarian(Librarian& lib, const std::vector<std::string>& args) {
    if (std::optional<std::string> text = host::HelpOrVersion(args, HelpText(), "tvr", "TVR v1.11L")) {
        lib.console.Out(*text);
        CheckConsoleWritten(lib);
        return;
    }
    lib.quiet = QuietRequested(args);
    if (!lib.quiet || args.size() < 2) PrintBanner(lib.console);  // the usage text always has it
    if (args.size() < 2) {
        PrintUsage(lib.console);
        throw host::FatalExit(kUsageStatus);
    }
    BuildLibraryNames(lib, args[0]);
    // Held from before the load to the last rename, so that no other run
    // changes the library in between.
    HoldLibrary(lib);
    LoadLibrary(lib);
    if (lib.step_hook) lib.step_hook(RunStep::LibraryLoaded);
    SetArgumentStream(lib.input, args);
    CarryOutCommands(lib);
    // Nothing reaches the library file before every command has been carried
    // out; a rewrite checks the console before the library changes names.
    if (lib.library_changed) WriteLibrary(lib);
    CheckConsoleWritten(lib);
    ReleaseLibrary(lib);
}

}  // namespace

// Runs the librarian once in the kit's run shell (its --help and --version are
// a phase of the run, as their text can fail to be written); fatal errors come
// back as the exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    Librarian lib(console, settings);
    return host::RunProgram(console, args, nullptr,
                            {.run = [&] {
                                 RunLibrarian(lib, args);
                                 return 0;
                             },
                             // The host itself ran out of memory (or the budget, counted by
                             // the containers): the same error as the budget's.
                             .out_of_memory = [&]() -> int {
                                 ReleaseLibrary(lib);
                                 ReportError(lib, LibrarianError::OutOfMemory);
                             },
                             .fatal_end = [&] { ReleaseLibrary(lib); }});
}

}  // namespace tvr
