// The state of one tvdump run: options, console, heap budget and exit status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.h"
#include "host/heap_budget.h"
#include "tvdump/dump.h"

namespace tvdump {

enum class Mode : uint8_t { Modules, Items, Summary, Labels };
enum class LabelFormat : uint8_t { Vice, Plain, Sym };

struct Options {
    Mode mode = Mode::Modules;
    bool hex = false;     // --hex: raw bytes beside each item
    bool json = false;    // --json: the same content as JSON
    LabelFormat label_format = LabelFormat::Vice;
    bool constants = false;  // --constants: the VICE file lists EQU constants too
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// Thrown when the heap budget runs out; the driver reports it and stops.
struct OutOfMemory {};

class Context {
public:
    Context(host::Console& console, uint64_t heap_limit) : console_(console), budget_(heap_limit) {}

    Options options;
    int status = kStatusOk;

    // Standard output and standard error, with the host's line ends.
    void Out(std::string_view text) { console_.OutRaw(text); }
    void Err(std::string_view text) { console_.ErrRaw(text); }
    // Whether a write to standard output has failed, so that all written since is lost.
    bool OutputLost() const { return console_.out_failed(); }
    // "tvdump: <text>\n" on standard error.
    void Message(std::string_view text);
    // A message that also makes the exit status show bad input.
    void Fault(std::string_view text) {
        Message(text);
        status = kStatusBadInput;
    }

    // Charges n bytes of a growing structure; OutOfMemory when the budget is spent.
    void Take(uint64_t n) {
        if (!budget_.Take(n)) throw OutOfMemory{};
    }
    void Give(uint64_t n) { budget_.Give(n); }
    // The budget itself, for containers that charge every block they take (host::BudgetAllocator).
    host::HeapBudget& heap() { return budget_; }

private:
    host::Console& console_;
    host::HeapBudget budget_;
};

// Reads a whole file into bytes, charged to the budget; false when it cannot be read.
bool ReadInputFile(Context& ctx, const std::string& name, std::vector<uint8_t>& bytes);
// Frees the bytes of a file read and gives their charge back.
void ReleaseInputFile(Context& ctx, std::vector<uint8_t>& bytes);

}  // namespace tvdump
