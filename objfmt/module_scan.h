// Finds where the modules of a REL file begin and end, without interpreting them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace objfmt {

struct ModuleBounds {
    uint32_t start = 0;       // byte position of the module's first byte
    uint32_t length = 0;      // whole bytes up to and including the end of EndModule
    std::string name;         // name of the ProgramName read last in this scan
    bool has_program_name = false;  // whether this module itself had a ProgramName
};

enum class ScanStatus : uint8_t {
    Ok,
    Malformed,  // the stream ends inside an item or before EndFile
};

// Scans modules until EndFile at a module start. Items are read only to be
// skipped; bytes after the EndFile byte are never read.
ScanStatus ScanModules(std::span<const uint8_t> file, std::vector<ModuleBounds>& modules);
// The same scan, handing each module to `found` as soon as its end is read,
// so that nothing grows with the number of modules.
ScanStatus ScanModulesEach(std::span<const uint8_t> file,
                           const std::function<void(ModuleBounds&)>& found);

}  // namespace objfmt
