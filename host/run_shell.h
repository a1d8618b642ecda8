// The run shell every kit program shares: --help and --version, the
// conversion of an allocation failure into the program's out-of-memory error,
// the fatal exit's status, and the last flush of the console. Each program
// gives its phases; its main only prepares the process (host/process_setup.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"

namespace host {

// What --help and --version show, for a program whose only argument asks.
struct ProgramTexts {
    std::string_view executable;       // "tvx6502"
    std::string_view program_version;  // "TVX6502 v1.85L", from the banner
    std::string_view help_text;
};

struct RunPhases {
    // The program's phases, in order; the status of a run that ends normally.
    // A fatal error ends them with host::FatalExit.
    std::function<int()> run;
    // Reports the program's out-of-memory error once an allocation has failed
    // (the host's or the heap budget's): it ends with host::FatalExit, or
    // gives the status itself.
    std::function<int()> out_of_memory;
    // What a fatal end does before its status goes back (let go of a held
    // library, push out a listing); none by default.
    std::function<void()> fatal_end = {};
    // The status once the console has been flushed, from the status the run
    // gave (a program whose results are the console says here that they were
    // lost); the run's own status by default.
    std::function<int(int)> after_flush = {};
};

// Runs one program on the command line: help or version when `texts` is given
// and the line asks for them (nothing else runs then; a text that cannot be
// written says so on standard error and gives status 1), else the phases. The
// console is flushed at every end.
int RunProgram(Console& console, const std::vector<std::string>& args, const ProgramTexts* texts,
               const RunPhases& phases);

}  // namespace host
