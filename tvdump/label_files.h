// --labels: every label of a linked or absolute program at its final address,
// in the layouts that debuggers read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/budget_allocator.h"
#include "tvdump/context.h"
#include "tvdump/label_inputs.h"

namespace tvdump {

// A label at its final address. Its name stays in its source; the label refers to it.
struct FinalLabel {
    const SourceLabel* label = nullptr;
    uint16_t address = 0;
    bool constant = false;  // an absolute symbol of a relocatable module: made with EQU or =
    bool taken = false;     // its name, or one that differs from it in case only, has a place before it
    uint32_t module = 0;    // index into the placed modules, in output order

    const std::string& name() const { return label->name; }
};

using FinalLabels = std::vector<FinalLabel, host::BudgetAllocator<FinalLabel>>;

// The modules of the program (their names), each with its final labels, in the
// order the linker placed them (unplaced absolute programs in the order given).
struct ProgramLabels {
    explicit ProgramLabels(host::HeapBudget& heap)
        : modules(host::BudgetAllocator<const std::string*>(heap)), labels(host::BudgetAllocator<FinalLabel>(heap)) {}
    std::vector<const std::string*, host::BudgetAllocator<const std::string*>> modules;
    FinalLabels labels;
};

// Places every source's labels with the bases of its module in the map; sources
// whose module is not in the map are left out with a note, relocatable labels
// without a map are bad input. The sources must outlive the result.
ProgramLabels PlaceLabels(Context& ctx, PlacedModules& placed, bool have_map, const LabelSources& sources);

// Notes on standard error for each name that stands for several addresses.
void NoteSharedNames(Context& ctx, ProgramLabels& program);

// Writes the label file in the chosen layout on standard output, line by line.
void WriteLabelFile(Context& ctx, ProgramLabels& program);

// Reads the files named in ctx.options and writes the label file on standard output.
void WriteLabels(Context& ctx);

// Whether ca65, 64tass and acme all read the name as a symbol of their own
// (letters, digits and "_", not starting with a digit, no mnemonic or register).
bool PlainName(std::string_view name);
// Whether VICE's monitor reads ".name" as a label: a letter, "_", "@", "?" or ":",
// then those and digits.
bool ViceName(std::string_view name);

}  // namespace tvdump
