#include "librarian/librarian.h"

#include <new>

#include "host/fatal.h"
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

// Runs the librarian once; fatal errors come back as the exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings) {
    Librarian lib(console, settings);
    try {
        RunLibrarian(lib, args);
    } catch (const host::FatalExit& e) {
        ReleaseLibrary(lib);
        console.Flush();
        return e.status();
    } catch (const std::bad_alloc&) {
        // The host itself ran out of memory (or the budget, counted by the
        // containers): the same error as the budget's.
        ReleaseLibrary(lib);
        try {
            ReportError(lib, LibrarianError::OutOfMemory);
        } catch (const host::FatalExit& e) {
            return e.status();
        }
    }
    console.Flush();
    return 0;
}

}  // namespace tvr
