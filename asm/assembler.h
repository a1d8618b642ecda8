// The assembler TVX6502 as a library: one call assembles one command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace tvx {

// Settings of a run that are not on the command line.
struct RunSettings : host::RunLimits {
    // Tries every alternative of the syntax network in table order, as the plain
    // network does, instead of stepping over those that decline the token at once;
    // the outputs must be the same either way, which the tests check.
    bool walk_every_node = false;
    // The most lines one run reads, source and expanded lines of both passes
    // together, before it ends with the out-of-memory error as a spent heap budget
    // ends it; 0 (every ordinary run) for no limit. The fuzz targets set it: a
    // large repeat count, or a macro calling itself until the budget is spent,
    // asks for millions of lines, and those should end in a fraction of a second.
    uint64_t line_limit = 0;
};

// Runs TVX6502 with the arguments after the program name; returns the exit status.
int Run(host::Console& console, const std::vector<std::string>& args, const RunSettings& settings = {});

}  // namespace tvx
