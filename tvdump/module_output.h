// The outputs of tvdump's REL modes: plain text in columns, or JSON.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tvdump/context.h"
#include "tvdump/module_info.h"

namespace tvdump {

class ModuleOutput {
public:
    virtual ~ModuleOutput() = default;
    // A file begins; its bytes are kept for --hex.
    virtual void BeginFile(const std::string& name, std::span<const uint8_t> bytes) = 0;
    // A file that cannot be read.
    virtual void Unreadable(const std::string& name) = 0;
    // A module, whole or up to a fault.
    virtual void Module(const ModuleInfo& m) = 0;
    // The EndFile item that ends the file.
    virtual void EndOfFile(uint64_t bit) = 0;
    // A fault; module is the module it lies in, or nullptr.
    virtual void FileFault(const Fault& fault, const ModuleInfo* module) = 0;
    virtual void EndFile() = 0;
    // After the last file.
    virtual void Finish() = 0;
};

std::unique_ptr<ModuleOutput> MakeTextOutput(Context& ctx);
std::unique_ptr<ModuleOutput> MakeJsonOutput(Context& ctx);

// The one-line account of a fault: "byte 0x0000001A (bit 0x000000D3): not a proper
// .REL file: a second ProgramName".
std::string FaultLine(const Fault& fault);

// "module main", or "module at byte 0x00000010" before its ProgramName.
std::string ModuleLabel(const ModuleInfo& m);

// The bytes that hold bits [bit, bit + bits) of the file, as "A9 3C".
std::string ItemBytes(std::span<const uint8_t> bytes, uint64_t bit, uint32_t bits);

}  // namespace tvdump
