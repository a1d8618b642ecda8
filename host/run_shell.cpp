#include "host/run_shell.h"

#include <new>
#include <optional>

#include "host/fatal.h"
#include "host/files.h"
#include "host/version.h"

namespace host {
namespace {

// The phases; a fatal error or an allocation failure ends them with a status.
int RunGuarded(const RunPhases& phases) {
    try {
        try {
            return phases.run();
        } catch (const std::bad_alloc&) {
            // The host itself ran out of memory, or the heap budget did: the
            // same error for both.
            return phases.out_of_memory();
        }
    } catch (const FatalExit& exit) {
        if (phases.fatal_end) phases.fatal_end();
        return exit.status();
    }
}

}  // namespace

int RunProgram(Console& console, const std::vector<std::string>& args, const ProgramTexts* texts,
               const RunPhases& phases) {
    int status = 0;
    std::optional<std::string> text;
    if (texts) text = HelpOrVersion(args, texts->help_text, texts->executable, texts->program_version);
    if (text) {
        console.Out(*text);
        // Help that never reached its reader is a failed run, not a success.
        if (!console.Flush()) {
            console.Err(std::string(texts->executable) + ": cannot write to standard output (" +
                        ErrorText(console.out_error()) + ")\n");
            status = 1;
        }
    } else {
        status = RunGuarded(phases);
    }
    console.Flush();
    return phases.after_flush ? phases.after_flush(status) : status;
}

}  // namespace host
