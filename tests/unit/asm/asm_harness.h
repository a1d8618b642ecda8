// Runs the assembler in-process on sources written to a fresh folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/heap_charge.h"
#include "host/heap_budget.h"
#include "scratch_folder.h"

namespace tvx::testing {

using tvkit_test::RunResult;

// A scratch folder (tests/support) that runs the assembler on its files.
class AsmFolder : public tvkit_test::ScratchFolder {
public:
    std::vector<uint8_t> Read(const std::string& name) const { return ReadBytes(name); }
    // Runs tvx6502 with the source (a name in the folder) and further arguments.
    RunResult run(const std::string& source, const std::vector<std::string>& options = {},
                  uint64_t heap_limit = host::HeapBudget::kDefaultLimit) const;
};

// The object bytes an absolute module places: the AbsoluteByte data, in order.
std::vector<uint8_t> placed_bytes(const std::vector<uint8_t>& rel);

// Assembles one line (with an optional prelude) as an absolute program with -r
// and returns the bytes the line and the prelude placed.
std::vector<uint8_t> assemble_bytes(const std::string& source, std::string* out = nullptr);

// The error numbers of the message lines in the order printed, each with
// " - " and the expectation text when a descriptor gave one.
std::vector<std::string> errors_of(const std::string& out);

// A plain budget for a component under test; a charge that must succeed and
// does not fit is counted instead of ending the run.
class TestHeap final : public HeapCharger {
public:
    explicit TestHeap(uint64_t limit) : budget_(limit) {}
    bool ChargeHeap(uint64_t size, bool must_succeed) override {
        bool ok = budget_.Take(size);
        if (!ok && must_succeed) ++refused_must_succeed;
        return ok;
    }
    void GiveBack(uint64_t size) override { budget_.Give(size); }
    uint64_t used() const { return budget_.used(); }
    int refused_must_succeed = 0;

private:
    host::HeapBudget budget_;
};

// Formats bytes as upper-case hexadecimal pairs separated by blanks.
std::string hex(const std::vector<uint8_t>& bytes);

}  // namespace tvx::testing
