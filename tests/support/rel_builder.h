// REL files for the tests of the linker and the librarian, built item by item
// with the kit's item writer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

namespace tvkit_test {

// A REL file under construction: modules written item by item, then EndFile.
struct RelBuilder {
    objfmt::VectorSink sink;
    objfmt::BitWriter bits{sink};
    objfmt::ItemWriter w{bits};

    // The usual head of a module: ProgramName, then the DSEG and CSEG sizes.
    RelBuilder& Module(const std::string& name, uint16_t cseg_size = 0, uint16_t dseg_size = 0);
    // A ProgramName item alone.
    RelBuilder& Name(const std::string& name);
    RelBuilder& Bytes(std::initializer_list<uint8_t> data);
    RelBuilder& Entry(const std::string& name, objfmt::AddressType type, uint16_t value);  // EntrySymbol + DefineEntryPoint
    RelBuilder& Chain(const std::string& name, objfmt::AddressType type, uint16_t head);
    RelBuilder& Org(objfmt::AddressType type, uint16_t value);
    RelBuilder& Common(const std::string& name, uint16_t size);  // DefineCommonSize
    RelBuilder& End(objfmt::AddressType type = objfmt::AddressType::Absolute, uint16_t start = 0);
    // The bytes so far: whole modules, without EndFile.
    std::vector<uint8_t> Modules() const { return sink.bytes; }
    std::vector<uint8_t> File();  // EndFile, then the bytes
};

// One module as the librarian sees it: its ProgramName (none when `named` is
// false), some absolute data bytes and EndModule, without EndFile.
std::vector<uint8_t> ModuleBytes(const std::string& name, std::initializer_list<uint8_t> data = {},
                                 bool named = true);

// Modules laid end to end, then the EndFile byte 0x9E.
std::vector<uint8_t> RelFile(std::initializer_list<std::vector<uint8_t>> modules);

}  // namespace tvkit_test
