#include "librarian/librarian.h"

#include <new>

#include "host/fatal.h"
#include "librarian/errors.h"
#include "librarian/arguments.h"
#include "librarian/commands.h"
#include "librarian/context.h"
#include "librarian/file_names.h"
#include "librarian/module_list.h"
#include "librarian/rebuild.h"
#include "librarian/usage.h"

namespace tvr {
namespace {

constexpr int kUsageStatus = 255;

// Builds the library, temporary and backup names from the library argument.
void build_library_names(Librarian& lib, const std::string& argument) {
    lib.names.library = file_name_with_extension(argument, kRelExtension, false);
    lib.names.temporary = file_name_with_extension(lib.names.library, kTemporaryExtension, true);
    lib.names.backup = file_name_with_extension(lib.names.library, kBackupExtension, true);
    lib.console.out("\n");
}

// Loads the library's module list; loading is not a change of the list.
void load_library(Librarian& lib) {
    load_rel_file(lib, lib.names.library, true);
    lib.library_changed = false;
}

// One whole run, phase by phase.
void run_librarian(Librarian& lib, const std::vector<std::string>& args) {
    print_banner(lib.console);
    if (args.size() < 2) {
        print_usage(lib.console);
        throw host::FatalExit(kUsageStatus);
    }
    build_library_names(lib, args[0]);
    load_library(lib);
    set_argument_stream(lib.input, args);
    carry_out_commands(lib);
    // Nothing reaches the library file before every command has been carried out.
    if (lib.library_changed) write_library(lib);
    close_open_input(lib);
}

}  // namespace

// Runs the librarian once; fatal errors come back as the exit status.
int run(host::Console& console, const std::vector<std::string>& args, const RunOptions& options) {
    Librarian lib(console, options.heap_limit);
    try {
        run_librarian(lib, args);
    } catch (const host::FatalExit& e) {
        close_open_input(lib);
        console.flush();
        return e.status();
    } catch (const std::bad_alloc&) {
        // The host itself ran out of memory: the same error as the budget's.
        close_open_input(lib);
        try {
            report_error(lib, LibrarianError::OutOfMemory);
        } catch (const host::FatalExit& e) {
            return e.status();
        }
    }
    console.flush();
    return 0;
}

}  // namespace tvr
