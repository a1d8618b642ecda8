// Runs tvdump in-process in a scratch folder on REL files built item by item.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/fault_hook.h"
#include "objfmt/item_writer.h"

namespace tvdump_test {

// Bytes written by emit through an ItemWriter, flushed to a whole byte.
std::vector<uint8_t> Rel(const std::function<void(objfmt::ItemWriter&)>& emit);

struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
    void WriteFile(const std::string& name, const std::string& text);
    // A run on a captured console; `hook` makes chosen writes to it fail.
    RunResult Run(const std::vector<std::string>& args, uint64_t heap_limit = 0, host::FaultHook* hook = nullptr);

    std::string dir_;
    std::string old_dir_;
};

// The module ALL of the tests: one item of every kind (see modules_test.cpp for its bits).
void EmitAll(objfmt::ItemWriter& w);
// The --items lines of EmitAll and EmitTwo followed by EndFile (without the file line).
extern const char kAllItems[];

// The module TWO: a public in the BIT space and no start address.
void EmitTwo(objfmt::ItemWriter& w);
// The file of ALL and TWO, closed by EndFile.
std::vector<uint8_t> AllFile();

}  // namespace tvdump_test
