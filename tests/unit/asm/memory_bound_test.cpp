// The heap budget bounds what the assembler really takes from the heap: every
// allocation of this test program is counted, at the size the allocator hands
// out plus its header, and a run's peak may pass its budget by a small constant
// only. (This program replaces the global operator new to count, so it is a test
// program of its own.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "asm/assembler.h"

#include "tests/unit/counting_heap.h"

namespace tvx {
namespace {

constexpr uint64_t kBudget = uint64_t{4} << 20;
constexpr uint64_t kSlack = uint64_t{1} << 20;  // the small constant: fixed buffers, console text

class MemoryBound : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tvx_mem_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs tvx6502 on the source under the small budget; returns the peak
    // bytes taken during the run beyond those taken before it.
    uint64_t PeakOfRun(const std::string& source, const std::vector<std::string>& options, uint64_t budget,
                       int* status, std::string* err) {
        std::string name = (dir_ / "m.asm").string();
        std::ofstream(name, std::ios::binary) << source;
        std::vector<std::string> args{name};
        args.insert(args.end(), options.begin(), options.end());
        RunSettings settings;
        settings.heap_limit = budget;
        host::Console console = host::Console::captured();
        uint64_t before = counting_heap::Live();
        counting_heap::ResetPeak();
        *status = tvx::Run(console, args, settings);
        uint64_t peak = counting_heap::Peak() - before;
        *err = console.ErrText();
        return peak;
    }
    std::filesystem::path dir_;
};

TEST_F(MemoryBound, ManyLabelsStopAtTheBudget) {
    const struct {
        const char* title;
        const char* prefix;
    } cases[] = {{"short names", "L"}, {"names longer than a string keeps in itself", "A_RATHER_LONG_LABEL_"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string source;
        for (int i = 0; i < 120000; ++i) source += std::string(c.prefix) + std::to_string(i) + "\tEQU 1\n";
        int status = 0;
        std::string err;
        uint64_t peak = PeakOfRun(source, {"-nh", "-ns"}, kBudget, &status, &err);
        EXPECT_EQ(status, 255);
        EXPECT_NE(err.find("** Out of Memory **"), std::string::npos);
        EXPECT_LE(peak, kBudget + kSlack);
    }
}

TEST_F(MemoryBound, ManyHexRecordsAreWrittenEarlyWithinTheBudget) {
    std::string source = "\tORG 0\n";
    for (int i = 0; i < 60000; ++i) source += "\tDB 1,2,3,4,5,6,7,8\n\tDS 1\n";  // a record every 8 bytes
    int status = 0;
    std::string err;
    uint64_t peak = PeakOfRun(source, {"-ns", "-nw"}, kBudget / 2, &status, &err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_LE(peak, kBudget / 2 + kSlack);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "m.hex"), 60000u * (1 + 2 + 4 + 2 + 16 + 2 + 2) + 13);
}

}  // namespace
}  // namespace tvx
