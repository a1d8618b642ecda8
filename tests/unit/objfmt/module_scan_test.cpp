#include <gtest/gtest.h>

#include <vector>

#include "objfmt/bit_writer.h"
#include "objfmt/item_writer.h"
#include "objfmt/module_scan.h"

using namespace objfmt;

namespace {

// A module of ProgramName, n absolute bytes and EndModule.
void WriteModule(ItemWriter& w, const char* name, int n) {
    w.NameItem(LinkItemCode::ProgramName, name);
    for (int i = 1; i <= n; ++i) w.AbsoluteByte(static_cast<uint8_t>(i));
    w.EndModule(AddressType::Absolute, 0);
}

std::vector<uint8_t> ThreeModules() {
    VectorSink sink;
    BitWriter bits(sink);
    ItemWriter w(bits);
    WriteModule(w, "M", 5);     // 18 + 45 + 25 = 88 bits: ends on a byte boundary
    WriteModule(w, "SECOND", 1);
    WriteModule(w, "THIRD", 0);
    w.EndFile();
    return sink.bytes;
}

}  // namespace

TEST(ModuleScan, ExactBytesOfAModuleEndingOnAByteBoundary) {
    VectorSink sink;
    BitWriter bits(sink);
    ItemWriter w(bits);
    WriteModule(w, "M", 5);
    w.EndFile();
    // Worked out bit by bit; the module fills 11 whole bytes, so no fill byte
    // comes before the EndFile byte.
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t>{0x84, 0x53, 0x40, 0x20, 0x20, 0x18, 0x10, 0x0B,
                                                0x38, 0x00, 0x00, 0x9E}));
}

TEST(ModuleScan, FindsOffsetsLengthsAndNames) {
    std::vector<uint8_t> file = ThreeModules();
    std::vector<ModuleBounds> mods;
    ASSERT_EQ(ScanModules(file, mods), ScanStatus::Ok);
    ASSERT_EQ(mods.size(), 3u);
    // SECOND: 7+3+48 + 9 + 25 = 92 bits -> 12 bytes; THIRD: 7+3+40 + 25 = 75 bits -> 10 bytes
    EXPECT_EQ(mods[0].start, 0u);
    EXPECT_EQ(mods[0].length, 11u);
    EXPECT_EQ(mods[0].name, "M");
    EXPECT_EQ(mods[1].start, 11u);
    EXPECT_EQ(mods[1].length, 12u);
    EXPECT_EQ(mods[1].name, "SECOND");
    EXPECT_EQ(mods[2].start, 23u);
    EXPECT_EQ(mods[2].length, 10u);
    EXPECT_EQ(mods[2].name, "THIRD");
    EXPECT_EQ(file.size(), 34u);
    for (const ModuleBounds& m : mods) EXPECT_TRUE(m.has_program_name);
}

TEST(ModuleScan, EmptyLibraryIsTheEndFileByteAlone) {
    std::vector<uint8_t> file{0x9E};
    std::vector<ModuleBounds> mods;
    EXPECT_EQ(ScanModules(file, mods), ScanStatus::Ok);
    EXPECT_TRUE(mods.empty());
}

TEST(ModuleScan, BytesAfterEndFileAreNeverRead) {
    std::vector<uint8_t> file = ThreeModules();
    // A stray 1 bit followed by nothing would be a truncated item if it were read.
    file.push_back(0xFF);
    std::vector<ModuleBounds> mods;
    EXPECT_EQ(ScanModules(file, mods), ScanStatus::Ok);
    EXPECT_EQ(mods.size(), 3u);
}

// Every proper prefix of a well-formed file is malformed: it ends inside an
// item or before EndFile. Each prefix is its own allocation, so a read past it
// would be caught by the address sanitizer.
TEST(ModuleScan, EveryPrefixIsMalformed) {
    std::vector<uint8_t> file = ThreeModules();
    for (size_t len = 0; len < file.size(); ++len) {
        std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<long>(len));
        std::vector<ModuleBounds> mods;
        EXPECT_EQ(ScanModules(prefix, mods), ScanStatus::Malformed) << "prefix of " << len;
    }
}

TEST(ModuleScan, ModuleWithoutProgramNameKeepsTheNameReadLast) {
    VectorSink sink;
    BitWriter bits(sink);
    ItemWriter w(bits);
    WriteModule(w, "FIRST", 1);
    w.AbsoluteByte(7);
    w.EndModule(AddressType::Absolute, 0);
    w.EndFile();
    std::vector<ModuleBounds> mods;
    ASSERT_EQ(ScanModules(sink.bytes, mods), ScanStatus::Ok);
    ASSERT_EQ(mods.size(), 2u);
    EXPECT_EQ(mods[1].name, "FIRST");
    EXPECT_FALSE(mods[1].has_program_name);
}
