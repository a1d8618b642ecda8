// Helpers for the linker's tests: REL modules built with the item writer, and runs in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/fault_hook.h"
#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"

namespace tvk_test {

using objfmt::AddressType;
using objfmt::LinkItemCode;
using objfmt::RpnOperator;

// A REL file under construction: modules written item by item, then EndFile.
struct RelBuilder {
    objfmt::VectorSink sink;
    objfmt::BitWriter bits{sink};
    objfmt::ItemWriter w{bits};

    // The usual head of a module: ProgramName, then the DSEG and CSEG sizes.
    RelBuilder& module(const std::string& name, uint16_t cseg_size = 0, uint16_t dseg_size = 0);
    RelBuilder& bytes(std::initializer_list<uint8_t> data);
    RelBuilder& entry(const std::string& name, AddressType type, uint16_t value);  // EntrySymbol + DefineEntryPoint
    RelBuilder& chain(const std::string& name, AddressType type, uint16_t head);
    RelBuilder& org(AddressType type, uint16_t value);
    RelBuilder& common(const std::string& name, uint16_t size);  // DefineCommonSize
    RelBuilder& end(AddressType type = AddressType::Absolute, uint16_t start = 0);
    std::vector<uint8_t> file();  // EndFile, then the bytes
};

// A run of the linker in a fresh scratch folder that is the working directory meanwhile.
class LinkerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
    void WriteText(const std::string& name, const std::string& text);
    bool exists(const std::string& name) const;
    std::string ReadFile(const std::string& name) const;
    // Runs tvk with blank-separated arguments; keeps the console text.
    int link(const std::string& command, uint64_t heap_limit = 0);
    int LinkArgs(const std::vector<std::string>& args, uint64_t heap_limit = 0);

    std::string out, err;
    std::string dir_, old_dir_;
    host::FaultHook* hook = nullptr;  // given to the run's console when set
};

// Text with each "\n" turned into "\r\n", as the linker writes it.
std::string crlf(const std::string& text);

// The text of a data record computed here from the Intel HEX rules.
std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data);

}  // namespace tvk_test
