// The Intel HEX file: record breaks, exact record lines, the relocatable
// warning, and the same file when memory runs short while records collect.
#include <gtest/gtest.h>

#include <string>

#include "asm_harness.h"

namespace tvx {
namespace {

using testing::AsmFolder;
using testing::RunResult;

// Assembles small sources in a folder of their own and compares the HEX file with literal text.
// The table cases go through the parameterized HexFile test, while the warning, the name clash and
// the memory shortage have tests to themselves. The shortage test runs one source several times
// through hex_with_room_for, which calls the assembler's phases one by one, and takes the run with
// ample room as its reference.
std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct HexCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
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

class HexFile : public ::testing::TestWithParam<HexCase> {};

// In LongDbSplitsAt32 the 33 bytes give a record of 20 hex bytes and one byte left over at 0020,
// whose checksum is 100 - (01 + 20 + 20) = BF in hex.
TEST_P(HexFile, RecordsAsWorkedOut) {
    AsmFolder folder;
    folder.Write("p.asm", GetParam().source);
    RunResult r = folder.run("p.asm", {"-ns"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(text_of(folder.Read("p.hex")), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexFile, ::testing::ValuesIn(kHexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexFile, RelocatableValuesWarningUnderW) {
    AsmFolder folder;
    folder.Write("r.asm", "\tCSEG\nL:\tJMP L\n\tEND\n");
    const std::string warning = "\r\nWarning - " + folder.path("r.hex") + " contains relocatable values\r\n\r\n";
    RunResult warned = folder.run("r.asm", {"-h"});
    EXPECT_NE(warned.out.find(warning), std::string::npos) << warned.out;
    // L is at 0 in its segment, so the jump is written as 4C 00 00, and 03 + 4C = 4F gives the
    // checksum B1.
    EXPECT_EQ(text_of(folder.Read("r.hex")), ":030000004C0000B1\r\n:00000001FF\r\n");
    RunResult quiet = folder.run("r.asm", {"-h", "-nw"});
    EXPECT_EQ(quiet.out.find("Warning"), std::string::npos);
}

TEST(HexFile, CannotReplaceTheSource) {
    AsmFolder folder;
    folder.Write("s.asm", "\tNOP\n");
    RunResult r = folder.run("s.asm", {"-h" + folder.path("s.asm"), "-ns"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("\r\nCannot open:  " + folder.path("s.asm") +
                         " -- Same file as another file of this run\r\nContinuing without this file...\r\n"),
              std::string::npos);
    // Opening the output must not have emptied or overwritten the source.
    EXPECT_EQ(text_of(folder.Read("s.asm")), "\tNOP\n");
}

// Runs the phases by hand so that the budget can be cut between the passes:
// `records` more HEX records fit, then every allocation fails.
std::string hex_with_room_for(const AsmFolder& folder, uint64_t records, bool* flushed_early) {
    host::Console console = host::Console::captured();
    auto a = std::make_unique<Assembler>(console, RunSettings{});
    a->CreateReservedRecords();
    a->ReadCommandLine({folder.path("m.asm"), "-ns"});
    a->OpenSource();
    a->FirstPass();
    a->BetweenPasses();
    // Counted from what the first pass already holds, so only what the second pass adds is
    // limited.
    a->budget_.set_limit(a->budget_.used() + records * sizeof(HexRecord));
    a->SecondPass();
    *flushed_early = a->hex_file_ != nullptr;  // created by a flush during the pass
    // Must follow the reading of the flag, since with enough room the file is created only from
    // here on.
    a->FinishOutputs();
    EXPECT_EQ(a->Summary(), 0);
    const std::string writing = "Writing " + folder.path("m.hex") + "\r\n";
    const std::string& out = console.OutText();
    // Equal first and last positions rule out a second such line, even when records were flushed
    // in several goes.
    EXPECT_EQ(out.find(writing), out.rfind(writing));
    return text_of(folder.Read("m.hex"));
}

TEST(HexFile, ShortageFlushesEarlyWithTheSameFile) {
    AsmFolder folder;
    std::string source = "\tORG $1000\n";
    // The decimal digits are read as hex: $1100, $1110 and so on to $1290. Ten bytes from $1100
    // end at $1109, so a gap follows each run and no two runs share a record.
    for (int i = 0; i < 20; ++i) source += "\tDB 1,2,3,4,5,6,7,8,9,10\n\tORG $" + std::to_string(1100 + i * 10) + "\n";
    source += "\tDW $1234\n\tEND $1000\n";
    folder.Write("m.asm", source);
    bool early = true;
    const std::string plenty = hex_with_room_for(folder, 1000, &early);
    EXPECT_FALSE(early);
    // Count 0A, address 1000, type 00, then the first three data bytes. A wrong reference would
    // make the comparisons below worthless, hence ASSERT.
    ASSERT_EQ(plenty.substr(0, 15), ":0A100000010203");
    for (uint64_t room : {0, 1, 3}) {
        EXPECT_EQ(hex_with_room_for(folder, room, &early), plenty) << room;
        EXPECT_TRUE(early) << room;
    }
}

}  // namespace
}  // namespace tvx
