// The state of one tvsim run: options, labels, the machine, the devices and the outcome.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/files.h"
#include "host/heap_budget.h"
#include "host/run_files.h"
#include "tvsim/expect.h"
#include "tvsim/guest_io.h"
#include "tvsim/image_loader.h"
#include "tvsim/labels.h"
#include "tvsim/machine.h"
#include "tvsim/sim65_hooks.h"
#include "tvsim/tvsim.h"

namespace tvsim {

// The cycle limit when the command line gives none (0 with --max-cycles: none).
inline constexpr uint64_t kDefaultMaxCycles = 10'000'000'000;

// The command line as given; addresses stay text until the labels are read.
struct Options {
    std::string image;
    std::vector<std::string> program_args;
    std::string cpu;                  // empty: the image's, else W65C02S
    ImageFormat format = ImageFormat::Auto;
    std::optional<std::string> load;
    bool sim65 = false;
    std::optional<std::string> sim65_stack;  // --sim65=ZP
    std::vector<std::string> label_files;
    std::optional<std::string> start;
    std::vector<std::string> until;
    uint64_t max_cycles = kDefaultMaxCycles;
    std::optional<std::string> putc, getc;
    std::vector<std::string> expects;
    bool trace = false;
    std::string trace_file;           // empty: standard error
    std::optional<std::string> trace_from;
    std::string memory_file;          // --memory: the memory at the end goes here
    bool cycles = false;
    bool json = false;
    bool run_brk = false;
    bool help = false;
    bool version = false;
};

// Why the run stopped, as the report gives it.
struct Outcome {
    StopReason reason = StopReason::None;
    uint16_t address = 0;      // the PC where it stopped
    bool exited = false;       // through sim65's exit hook
    int exit_status = 0;
    std::string hook_error;    // a hook that could not do its work
};

struct Context {
    Context(host::Console& c, const RunSettings& s) : console(c), settings(s), heap(s.heap_limit) {}

    host::Console& console;
    const RunSettings& settings;
    host::HeapBudget heap;
    host::RunFiles run_files;  // every file read and written, so that no output replaces one
    Options options;

    LabelTable labels;
    std::unique_ptr<Machine> machine;
    LoadedImage image;

    // The command line's addresses, read with the labels.
    uint16_t start = 0;
    std::vector<uint16_t> until;
    std::optional<uint16_t> putc, getc, trace_from;
    std::vector<Expectation> expectations;
    uint64_t cycle_limit = 0;  // 0: none

    bool sim65_hooks = false;
    Sim65Hooks hooks;
    std::unique_ptr<GuestIo> io;

    std::unique_ptr<host::File> trace_file;
    bool tracing = false;
    std::unique_ptr<host::File> memory_file;  // --memory's file

    Outcome outcome;
    std::vector<std::string> failures;  // the failed assertions' lines
    int status = 0;
};

}  // namespace tvsim
