// The cross-reference file: a header with the segment sizes, then one line for
// every use and every definition of a symbol in the second pass.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "asm/file_access.h"
#include "asm/symbols/symbol_table.h"

namespace tvx {

class XrefWriter {
public:
    explicit XrefWriter(FileAccess& files) : files_(files) {}

    // Creates the file and writes its header: the module name and the sizes of
    // the code and data segments. False when the file could not be created.
    bool Open(const std::string& name, std::string_view module_name, int32_t code_size, int32_t data_size);
    // Records a use or the definition of a symbol at an address of a segment
    // ("$" and a missing symbol are never recorded).
    void Record(const SymbolRecord* symbol, const SymbolRecord* location, uint32_t address, uint16_t segment_flags,
                bool definition) {
        if (file_ && symbol && symbol != location) WriteRecord(*symbol, address, segment_flags, definition);
    }
    // Whether the file is open (it was created and is not closed yet).
    bool IsOpen() const { return file_ != nullptr; }
    // Closes the file; it has no trailer.
    void Close();

private:
    // One line of the file: the symbol's use or definition at an address.
    void WriteRecord(const SymbolRecord& symbol, uint32_t address, uint16_t segment_flags, bool definition);

    FileAccess& files_;
    std::string name_;
    std::unique_ptr<host::File> file_;
};

}  // namespace tvx
