// The input of every fuzz target: a command line and the files of one run, packed
// into one byte string, and the scratch folder the run happens in.
//
// Layout of a bundle (every part optional):
//   ;;;ARGS: word word ...\n        the arguments, split at blanks and tabs
//   <bytes>                         the first file, under the target's default name
//   \n;;;FILE:name\n<bytes>         a further file (repeated)
// A bundle without an ARGS line runs with the target's default arguments. Names and
// arguments lose every '/' and '\', so a run can reach no file outside its folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"

namespace fuzz {

struct Bundle {
    bool has_args = false;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;  // name (empty: default), bytes
};

// Splits the fuzzer's bytes into arguments and files.
Bundle ParseBundle(const uint8_t* data, size_t size);

// A name or argument made safe for the scratch folder.
std::string Confine(std::string text);

// How one program is run by a target.
struct Program {
    const char* first_file;                  // name of the bundle's first file
    std::vector<std::string> default_args;   // when the bundle has no ARGS line
    std::vector<std::pair<std::string, std::string>> fixed_files;  // written before the bundle's
    int (*run)(host::Console&, const std::vector<std::string>&);
    // Without an ARGS line, the words of the first file are the arguments.
    bool args_from_first_file = false;
    // Drops option words that name a command file (-f), for targets aimed at other inputs.
    bool no_command_files = false;
};

// Empties the process's scratch folder (made and entered on first use), writes the
// files and runs the program once, in-process, on a captured console.
int RunBundle(const Program& program, const uint8_t* data, size_t size);

// Heap budget of one fuzzed run: small, so that runaway inputs end quickly.
inline constexpr uint64_t kFuzzHeapLimit = uint64_t{16} << 20;
inline constexpr host::RunLimits kFuzzLimits{kFuzzHeapLimit};

// The settings of a program's run with its limits set and the rest as they default.
template <class Settings>
Settings SettingsWithin(int (*)(host::Console&, const std::vector<std::string>&, const Settings&),
                        const host::RunLimits& limits) {
    Settings settings{};
    static_cast<host::RunLimits&>(settings) = limits;
    return settings;
}

// The one run helper of every target: runs a kit program (its library's run
// function) once, in-process, within the limits, in the shape Program::run has.
template <auto Run, const host::RunLimits& Limits>
int RunWithin(host::Console& console, const std::vector<std::string>& args) {
    return Run(console, args, SettingsWithin(Run, Limits));
}

// A small well-formed REL file: `modules` modules named from `first`, each with a
// public symbol, a few code bytes and an external reference.
std::string SampleRel(const std::string& first, int modules);

}  // namespace fuzz
