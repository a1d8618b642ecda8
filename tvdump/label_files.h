// --labels: every label of a linked or absolute program at its final address,
// in the layouts that debuggers read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tvdump/context.h"
#include "tvdump/label_inputs.h"

namespace tvdump {

// A label at its final address.
struct FinalLabel {
    std::string name;
    uint16_t address = 0;
    size_t module = 0;  // index into the placed sources, in output order
};

// The modules of the program, each with its final labels, in the order the
// linker placed them (unplaced absolute programs in the order given).
struct ProgramLabels {
    std::vector<std::string> modules;
    std::vector<FinalLabel> labels;
};

// Places every source's labels with the bases of its module in the map; sources
// whose module is not in the map are left out with a note, relocatable labels
// without a map are bad input.
ProgramLabels PlaceLabels(Context& ctx, std::vector<PlacedModule>& placed, bool have_map,
                          const std::vector<LabelSource>& sources);

// The label file in the chosen layout.
std::string FormatLabels(LabelFormat format, const ProgramLabels& program);

// Notes on standard error for each name that stands for several addresses.
void NoteSharedNames(Context& ctx, const ProgramLabels& program);

// Reads the files named in ctx.options and writes the label file on standard output.
void WriteLabels(Context& ctx);

}  // namespace tvdump
