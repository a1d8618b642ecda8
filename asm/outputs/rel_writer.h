// The REL object module of the second pass: its header, the link items of
// every byte and word with their relocation, the external chains, and the
// trailer. The bytes go to the object file in large blocks.
//
// Whatever the source, the module is one the linker takes: the writer follows
// where the linker will place each byte, so that the sizes in the header cover
// every byte (the second pass may place more than the first pass measured, as
// after an IF or DS on a symbol defined later), and a byte placed over a link
// of an external chain first ends that chain with its ChainExternal item. A
// module whose code or data would pass 64K is not kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "asm/file_access.h"
#include "asm/heap_charge.h"
#include "asm/symbols/symbol_table.h"
#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

namespace tvx {

class RelWriter {
public:
    RelWriter(FileAccess& files, HeapCharger& heap);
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
    // A SetLocationCounter item; the linker places the next byte there.
    void WriteLocation(objfmt::AddressType type, uint16_t value);
    // Before n bytes are placed: the chain of any external with a link under them ends first.
    void BeforePlacing(unsigned n);
    // The items that place bytes, and the count of bytes placed.
    void PlaceByte(uint8_t b);
    void PlaceWord(objfmt::AddressType type, uint16_t value);
    void Placed(unsigned n);
    // The word about to be placed is a link of the external's chain.
    void NoteLink(SymbolRecord& external);
    // Writes the ChainExternal item of an external's chain as it stands, and starts a new chain.
    void EndChain(SymbolRecord& external);
    // Widens the header's sizes to every byte placed; false when the module cannot hold them.
    bool CoverPlacedBytes(std::string& reason);

    FileAccess& files_;
    HeapCharger& heap_;
    std::string name_;
    std::unique_ptr<host::File> file_;
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<objfmt::BitWriter> bits_;
    std::unique_ptr<objfmt::ItemWriter> items_;
    bool location_written_ = true;

    // Where the linker places the next byte: the segment of the last location
    // item and the offset in it, counted on past 0xFFFF as the linker's image is.
    objfmt::AddressType place_type_ = objfmt::AddressType::CodeRelative;
    uint32_t place_ = 0;
    std::array<uint32_t, 4> reach_{};  // by address type: one past the highest offset placed
    uint32_t aseg_low_ = UINT32_MAX;    // the lowest ASEG location item: where the linker's ASEG range starts
    // The links of the external chains by place (type and offset): the external
    // and its chain's number; a link of an older chain of the external is spent.
    struct Link {
        SymbolRecord* external;
        uint32_t chain;
    };
    std::unordered_map<uint64_t, Link> links_;
    // The chain of each external referenced: its head (the address of its last
    // link, with the segment flags above) and its number. The heads live here,
    // not in the symbols' values, which a label or "=" on an external name
    // may have changed; a chain starts at absolute 0.
    struct Chain {
        uint32_t head = 0;
        uint32_t number = 0;
    };
    std::unordered_map<const SymbolRecord*, Chain> chains_;
    Chain& ChainOf(const SymbolRecord& external);
    uint64_t sizes_bit_ = 0;  // where the header's DefineDataSize item starts
    uint16_t data_size_ = 0, code_size_ = 0;
};

}  // namespace tvx
