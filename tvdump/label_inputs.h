// The files that label files are built from: the linker's map (or its
// cross-reference file), and the assembler's cross-reference and symbol files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/budget_allocator.h"
#include "tvdump/context.h"

namespace tvdump {

// Where the linker placed one module, from the map's "Modules:" section.
struct PlacedModule {
    std::string name;
    bool has_code = false, has_data = false;  // the base is known
    uint16_t code_base = 0, code_size = 0;
    uint16_t data_base = 0, data_size = 0;
    bool sizes_known = false;  // the map gives sizes; the linker's .xrf does not
    bool used = false;         // a cross-reference file has been matched to it
};

// A label as the assembler recorded it: its value relative to its segment.
struct SourceLabel {
    std::string name;
    char segment = 'A';  // 'A' absolute, 'C' code-relative, 'D' data-relative
    uint16_t value = 0;
};

using SourceLabels = std::vector<SourceLabel, host::BudgetAllocator<SourceLabel>>;

// The labels of one module, from an assembler .xrf, or from a .sym file (absolute values).
struct LabelSource {
    explicit LabelSource(host::HeapBudget& heap) : labels(host::BudgetAllocator<SourceLabel>(heap)) {}
    std::string file;
    std::string module;
    bool has_sizes = false;  // the .xrf header gives the module's code and data sizes
    uint16_t code_size = 0, data_size = 0;
    SourceLabels labels;  // charged block by block, names charged as they are read
};

// The lists grow block by block, each block charged to the budget as it is taken.
using PlacedModules = std::vector<PlacedModule, host::BudgetAllocator<PlacedModule>>;
using LabelSources = std::vector<LabelSource, host::BudgetAllocator<LabelSource>>;

enum class InputKind : uint8_t { Map, LinkerXref, AssemblerXref, Symbols, Unknown };

// Tells the kind of a file from its first lines.
InputKind KindOf(std::string_view text);

// Each reader adds what it finds; a line it cannot read is reported (file and
// line) as bad input and skipped.
void ReadMap(Context& ctx, const std::string& file, std::string_view text, PlacedModules& modules);
void ReadLinkerXref(Context& ctx, const std::string& file, std::string_view text,
                    PlacedModules& modules);
void ReadAssemblerXref(Context& ctx, const std::string& file, std::string_view text, LabelSource& source);
void ReadSymbols(Context& ctx, const std::string& file, std::string_view text, LabelSources& sources);

}  // namespace tvdump
