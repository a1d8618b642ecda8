// The Intel HEX file: record breaks, exact record lines, the relocatable
// warning, and the same file when memory runs short while records collect.
#include <gtest/gtest.h>

#include <string>

#include "asm/outputs/hex_writer.h"
#include "asm_harness.h"

namespace tvx {
namespace {

using testing::AsmFolder;
using testing::RunResult;
using testing::TestHeap;

// Checks the HEX output at two levels. The table cases, the warning and the name clash run the
// whole assembler on a source in a folder, whereas the shortage test drives a HexWriter directly
// through HexWithRoomFor. That helper keeps to the order Start, Collect, FileCreated, Finish, with
// a TestHeap whose size decides how many records can wait in memory. Whatever that size, the
// finished text has to be the same.
std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct HexCase {
    const char* name;
    const char* source;
    const char* hex;  // the expected file, lines ending in CR LF
};

// Checksums worked out by hand: two's complement of count + address bytes + data.
const HexCase kHexCases[] = {
    {"OneByteAtZero", "\tDB 1\n\tEND\n", ":0100000001FE\r\n:00000001FF\r\n"},
    {"EndWithStartAddress", "\tORG $100\n\tEND $0100\n", ":00010001FE\r\n"},
    {"OrgStartsANewRecord", "\tORG $100\n\tNOP\n\tORG $200\n\tNOP\n\tEND\n",
     ":01010000EA14\r\n:01020000EA13\r\n:00000001FF\r\n"},
    {"SpaceEndsTheRecord", "\tNOP\n\tDS 10\n\tNOP\n\tEND\n", ":01000000EA15\r\n:01000B00EA0A\r\n:00000001FF\r\n"},
    {"EmptyRecordOnlyMovesItsAddress", "\tORG $10\n\tORG $20\n\tDB 1,2\n\tEND\n",
     ":020020000102DB\r\n:00000001FF\r\n"},
    {"LongDbSplitsAt32", "\tDB 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32\n",
     ":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0\r\n:0100200020BF\r\n"
     ":00000001FF\r\n"},
};

// Adds nothing to the base class; it ties the HexCase parameter to the tests. They run as
// Cases/HexFile, apart from the plain HexFile tests.
class HexFile : public ::testing::TestWithParam<HexCase> {};

// In SpaceEndsTheRecord the first NOP is at 0 and DS 10 takes 1 to 10, so the second NOP starts a
// record at 000B with checksum 100 - (01 + 0B + EA) = 0A in hex.
TEST_P(HexFile, RecordsAsWorkedOut) {
    AsmFolder folder;
    folder.Write("p.asm", GetParam().source);
    RunResult r = folder.run("p.asm", {"-ns"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(text_of(folder.Read("p.hex")), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexFile, ::testing::ValuesIn(kHexCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HexFile, RelocatableValuesWarningUnderW) {
    AsmFolder folder;
    folder.Write("r.asm", "\tCSEG\nL:\tJMP L\n\tEND\n");
    const std::string warning = "\r\nWarning - " + folder.path("r.hex") + " contains relocatable values\r\n\r\n";
    RunResult warned = folder.run("r.asm", {"-h"});
    EXPECT_NE(warned.out.find(warning), std::string::npos) << warned.out;
    EXPECT_EQ(text_of(folder.Read("r.hex")), ":030000004C0000B1\r\n:00000001FF\r\n");
    // The same source with -nw added: the word must not appear anywhere in the output.
    RunResult quiet = folder.run("r.asm", {"-h", "-nw"});
    EXPECT_EQ(quiet.out.find("Warning"), std::string::npos);
}

TEST(HexFile, CannotReplaceTheSource) {
    AsmFolder folder;
    folder.Write("s.asm", "\tNOP\n");
    // The output name is joined to -h and is the full path of the source, while the source itself
    // is given by its short name.
    RunResult r = folder.run("s.asm", {"-h" + folder.path("s.asm"), "-ns"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("\r\nCannot open:  " + folder.path("s.asm") +
                         " -- Same file as another file of this run\r\nContinuing without this file...\r\n"),
              std::string::npos);
    EXPECT_EQ(text_of(folder.Read("s.asm")), "\tNOP\n");
}

// The HEX file of 20 runs of ten bytes at separate addresses and a word, when
// `records` records fit in the budget; `flushed_early` tells whether the file
// had to be created before the end.
std::string HexWithRoomFor(const AsmFolder& folder, uint64_t records, bool* flushed_early) {
    host::Console console = host::Console::captured();
    // The budget is counted in whole records, so 0 leaves no room for even the first one.
    TestHeap heap(records * HexWriter::RecordCost());
    FileAccess files(console);
    HexWriter hex(heap, files);
    hex.Start(true, folder.path("m.hex"));
    const std::vector<uint8_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint16_t address = 0x1000;
    for (int i = 0; i < 20; ++i) {
        hex.Collect(address, ten);
        // Sets the address of the next run: 0x1000 is followed by 0x1100, 0x1110 and so on, and
        // the last value, 0x1230, is left for the word. Runs of ten bytes at steps of 16 never
        // touch, so they cannot merge.
        address = static_cast<uint16_t>(0x1100 + 0x10 * i);
    }
    // The word 1234 hex, low byte first, makes the 21st separate piece of data.
    hex.Collect(address, std::vector<uint8_t>{0x34, 0x12});
    *flushed_early = hex.FileCreated();
    hex.Finish(0x1000, false);
    // Running short must not switch the output off.
    EXPECT_TRUE(hex.On());
    const std::string writing = "Writing " + folder.path("m.hex") + "\r\n";
    const std::string& out = console.OutText();
    EXPECT_EQ(out.find(writing), out.rfind(writing));
    return text_of(folder.Read("m.hex"));
}

TEST(HexFile, ShortageFlushesEarlyWithTheSameFile) {
    AsmFolder folder;
    bool early = true;
    const std::string plenty = HexWithRoomFor(folder, 1000, &early);
    EXPECT_FALSE(early);
    ASSERT_EQ(plenty.substr(0, 15), ":0A100000010203");
    // The end record carries the start address 1000, and 10 + 01 = 11 hex gives the checksum EF.
    EXPECT_EQ(plenty.substr(plenty.size() - 13), ":00100001EF\r\n");
    // Each value is well below the 21 records needed, so the file has to be created before Finish.
    for (uint64_t room : {0u, 1u, 3u}) {
        EXPECT_EQ(HexWithRoomFor(folder, room, &early), plenty) << room;
        EXPECT_TRUE(early) << room;
    }
}

}  // namespace
}  // namespace tvx
