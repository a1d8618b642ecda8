// Reads the modules of a REL file one at a time, checking them as the linker does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "objfmt/bit_reader.h"
#include "tvdump/context.h"
#include "tvdump/module_info.h"

namespace tvdump {

class FileDecoder {
public:
    FileDecoder(Context& ctx, std::span<const uint8_t> bytes, bool keep_items)
        : ctx_(ctx), bytes_(bytes), bits_(bytes), keep_items_(keep_items) {}

    enum class Step : uint8_t { Module, EndOfFile, Fault };
    // Reads the next module into m. Module: m is complete. EndOfFile: the EndFile
    // item was read where a module could begin. Fault: m holds what came before it.
    Step Next(ModuleInfo& m);

    const Fault& fault() const { return fault_; }
    // Whether the fault lies inside a module (m of the Fault step has content).
    bool fault_in_module() const { return fault_in_module_; }
    // Bit offset of the EndFile item.
    uint64_t end_file_bit() const { return end_file_bit_; }

private:
    Context& ctx_;
    std::span<const uint8_t> bytes_;
    objfmt::BitReader bits_;
    bool keep_items_;
    uint64_t bit_ = 0;
    Fault fault_;
    bool fault_in_module_ = false;
    uint64_t end_file_bit_ = 0;
};

}  // namespace tvdump
