// The one run of tvsim that its fuzz targets make: the fuzz heap budget; runs
// ended after 20000 cycles whatever the command line says (the example runs in
// 7659, and a loop of 64 KiB writes through sim65's write hook stays below about
// 200 MiB of captured output); "fuzz\n" as the program's standard input; and no
// host file opened through sim65's hooks (a program's name could lead anywhere).
#pragma once

#include "fuzz/bundle.h"
#include "tvsim/tvsim.h"

namespace fuzz {

inline int RunTvsim(host::Console& console, const std::vector<std::string>& args) {
    static const std::string input = "fuzz\n";
    tvsim::RunSettings settings;
    settings.heap_limit = kFuzzHeapLimit;
    settings.cycle_ceiling = 20000;
    settings.input = &input;
    settings.host_files = false;
    return tvsim::Run(console, args, settings);
}

}  // namespace fuzz
