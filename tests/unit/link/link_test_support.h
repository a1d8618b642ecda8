// Helpers for the linker's tests: REL modules built with the item writer, and runs in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/fault_hook.h"
#include "rel_builder.h"
#include "scratch_folder.h"

namespace tvk_test {

using objfmt::AddressType;
using objfmt::LinkItemCode;
using objfmt::RpnOperator;

// REL files built item by item (tests/support).
using tvkit_test::RelBuilder;

// A run of the linker in a fresh scratch folder that is the working directory meanwhile.
class LinkerTest : public tvkit_test::ScratchFolderTest {
protected:
    std::string ReadFile(const std::string& name) const { return ReadText(name); }
    // Runs tvk with blank-separated arguments; keeps the console text.
    int link(const std::string& command, uint64_t heap_limit = 0);
    int LinkArgs(const std::vector<std::string>& args, uint64_t heap_limit = 0);

    std::string out, err;
    host::FaultHook* hook = nullptr;  // given to the run's console when set
};

// Text with each "\n" turned into "\r\n", as the linker writes it.
std::string crlf(const std::string& text);

// The text of a data record computed here from the Intel HEX rules.
std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data);

}  // namespace tvk_test
