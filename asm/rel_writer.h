// The REL object module of the second pass: its header, the link items of
// every byte and word with their relocation, the external chains, and the
// trailer. The bytes go to the object file in large blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "asm/file_access.h"
#include "asm/symbol_table.h"
#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

namespace tvx {

class RelWriter {
public:
    explicit RelWriter(FileAccess& files);
    ~RelWriter();

    // Whether the module is being written.
    bool IsOpen() const { return items_ != nullptr; }
    // Creates the object file and writes the module header: the name, the public
    // symbols and the sizes of the data and code segments.
    void Begin(const std::string& name, std::string_view module_name, const SymbolTable& symbols, int32_t data_size,
               int32_t code_size, const SymbolRecord& location);
    // Whether the current location is written (a SetLocationCounter item comes before the next item when not).
    bool LocationWritten() const { return location_written_; }
    // The location moved without an item of its own: the next item writes it first.
    void LocationMoved() { location_written_ = false; }
    // Writes a SetLocationCounter item for the location counter and its segment.
    void SetLocation(const SymbolRecord& location);
    // One byte of object code with its relocation.
    void Byte(uint16_t value, uint16_t flags, const SymbolRecord* symbol, const SymbolRecord& location);
    // One word, low byte first, with its relocation or its link in the chain of
    // an external, whose head moves to `here`, the word's address.
    void Word(uint16_t value, uint16_t flags, SymbolRecord* symbol, const SymbolRecord& location, uint32_t here);
    // Writes the trailer (external chains, entry points, end of module with the
    // start address), the end of the file, and closes it.
    void End(const SymbolTable& symbols, uint16_t start_flags, uint16_t start_value, const SymbolRecord& location);

private:
    class Sink;
    // Writes the pending location item before an item; false without a module.
    bool ItemStart(const SymbolRecord& location);
    // The push sequence of a value: the external (plus its offset) or the value itself.
    void PushSequence(uint16_t value, uint16_t flags, const SymbolRecord* symbol);

    FileAccess& files_;
    std::string name_;
    std::unique_ptr<host::File> file_;
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<objfmt::BitWriter> bits_;
    std::unique_ptr<objfmt::ItemWriter> items_;
    bool location_written_ = true;
};

}  // namespace tvx
