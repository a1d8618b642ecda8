// Allocation: segment and space bases, sizes, overlaps and overflows, as the summary shows them.
#include <functional>

#include "link_test_support.h"

namespace tvk_test {
namespace {

// Small modules, each built to bring out one rule of allocation, go through the whole linker, and
// the printed summary and the warnings are compared word for word. A row supplies the modules and
// the extra options; the one table test writes them as m.rel, links, and cuts the summary out of
// the output. The later tests look at the same addresses from the other side, as label values in
// the map and symbol files, and at a run that links no module.
struct AllocationCase {
    const char* title;
    const char* options;
    std::function<void(RelBuilder&)> modules;
    const char* summary;  // the lines after "Segments used:"
    // The whole error output, so the order of the warnings counts and "" means that nothing may be
    // printed.
    const char* warnings;
};

// A COMMON block with one of these one-byte names is allocated as the BIT, DATA or IDATA space and
// not inside COMMON.
const char kBit[] = "\x02", kData[] = "\x04", kIdata[] = "\x09";

const AllocationCase kCases[] = {
    {"no ASEG: CSEG, DSEG and COMMON one after the other", "",
     [](RelBuilder& r) { r.Module("M", 0x10, 0x20).Common("BLK", 4).End(); },
     "\t CSEG  base: 0x0000  size: 0x0010\n\t DSEG  base: 0x0010  size: 0x0020\n"
     "\tCOMMON base: 0x0030  size: 0x0004\n",
     ""},
    {"ASEG 0000-00FF puts CSEG at 0100", "",
     [](RelBuilder& r) {
         // The first Org loads nothing but still sets the low end of ASEG at 0. The byte at 0xFF
         // sets the high end, so the size is 0x100 although one byte was loaded.
         r.Module("M", 1).Org(AddressType::Absolute, 0).Org(AddressType::Absolute, 0xFF).Bytes({1}).End();
     },
     "\t ASEG  base: 0x0000  size: 0x0100\n\t CSEG  base: 0x0100  size: 0x0001\n", ""},
    {"high ASEG only: CSEG right above it", "",
     [](RelBuilder& r) {
         // ASEG spans both modules, from E000 to the end of the three bytes at F000: F003 - E000 =
         // 0x1003. The unused room between them is not given to CSEG.
         r.Module("M", 2).Org(AddressType::Absolute, 0xF000).Bytes({1, 2, 3}).End();
         r.Module("N").Org(AddressType::Absolute, 0xE000).Bytes({4}).End();
     },
     "\t ASEG  base: 0xE000  size: 0x1003\n\t CSEG  base: 0xF003  size: 0x0002\n", ""},
    {"-c over ASEG code", "-c 1000",
     [](RelBuilder& r) { r.Module("M", 1).Org(AddressType::Absolute, 0x1000).Bytes({1}).End(); },
     "\t ASEG  base: 0x1000  size: 0x0001\n\t CSEG  base: 0x1000  size: 0x0001\n",
     "\nWarning 8 -- ASEG and CSEG areas overlap\n"},
    {"an empty segment overlaps nothing", "-c 1000 -d 1000 -o 1000",
     [](RelBuilder& r) { r.Module("M", 0).Org(AddressType::Absolute, 0x1000).Bytes({1}).End(); },
     "\t ASEG  base: 0x1000  size: 0x0001\n", ""},
    {"all pairs outside extended-space mode", "-c 0 -d 0 -o 0",
     [](RelBuilder& r) { r.Module("M", 2, 2).Org(AddressType::Absolute, 1).Bytes({1}).Common("B", 2).End(); },
     "\t ASEG  base: 0x0001  size: 0x0001\n\t CSEG  base: 0x0000  size: 0x0002\n"
     "\t DSEG  base: 0x0000  size: 0x0002\n\tCOMMON base: 0x0000  size: 0x0002\n",
     "\nWarning 8 -- ASEG and CSEG areas overlap\n\nWarning 8 -- ASEG and DSEG areas overlap\n"
     "\nWarning 8 -- ASEG and COMMON areas overlap\n\nWarning 8 -- CSEG and DSEG areas overlap\n"
     "\nWarning 8 -- CSEG and COMMON areas overlap\n\nWarning 8 -- DSEG and COMMON areas overlap\n"},
    {"extended-space mode: DSEG at 0 and no DSEG checks", "-v",
     [](RelBuilder& r) { r.Module("M", 0x10, 4).End(); },
     "\t CSEG  base: 0x0000  size: 0x0010\n\t DSEG  base: 0x0000  size: 0x0004\n",
     ""},
    {"BIT of 10 bits: DATA at 22, IDATA behind DATA", "",
     [](RelBuilder& r) {
         // BIT base and size count bits. Bits 0 to 9 need two bytes, 20 and 21, so DATA starts at
         // 22, and its 5 bytes put IDATA at 27. Each Org is there because a space is listed only
         // once the location counter was set into it.
         r.Module("M").Common(kBit, 10).Org(AddressType::CommonRelative, 0);
         r.Common(kData, 5).Org(AddressType::CommonRelative, 0);
         r.Common(kIdata, 3).Org(AddressType::CommonRelative, 0).End();
     },
     "\t BIT   base: 0x0000  size: 0x000A\n\t DATA  base: 0x0022  size: 0x0005\n"
     "\t IDATA base: 0x0027  size: 0x0003\n",
     ""},
    {"IDATA without DATA starts at the first free byte", "",
     [](RelBuilder& r) {
         // The 10 bits again fill bytes 20 and 21, and with no DATA in between IDATA takes 22.
         r.Module("M").Common(kBit, 10).Org(AddressType::CommonRelative, 0);
         r.Common(kIdata, 3).Org(AddressType::CommonRelative, 0).End();
     },
     "\t BIT   base: 0x0000  size: 0x000A\n\t IDATA base: 0x0022  size: 0x0003\n", ""},
    {"DATA beyond 80 and IDATA beyond 100 overflow", "",
     [](RelBuilder& r) {
         // BIT gets no Org here: it is missing from the summary, yet its two bytes still push DATA
         // to 22. DATA then ends at 22 + 70 = 92, beyond 80.
         r.Module("M").Common(kBit, 10).Common(kData, 0x70).Org(AddressType::CommonRelative, 0);
         // 92 + 6F = 101, one byte more than the 100 that IDATA may reach.
         r.Common(kIdata, 0x6F).Org(AddressType::CommonRelative, 0).End();
     },
     "\t DATA  base: 0x0022  size: 0x0070\n\t IDATA base: 0x0092  size: 0x006F\n",
     "\nWarning 16 -- DATA space overflow\n\nWarning 16 -- IDATA space overflow\n"},
    {"-v30 with BIT bytes reaching 30", "-v30",
     [](RelBuilder& r) {
         // 0x81 bits are one more than the space holds, which gives the overflow. They also need
         // 17 bytes, 20 to 30, and the last one meets DATA at 30, which gives the overlap.
         r.Module("M").Common(kBit, 0x81).Org(AddressType::CommonRelative, 0);
         r.Common(kData, 1).Org(AddressType::CommonRelative, 0).End();
     },
     "\t BIT   base: 0x0000  size: 0x0081\n\t DATA  base: 0x0030  size: 0x0001\n",
     "\nWarning 16 -- BIT space overflow\n\nWarning 8 -- BIT and DATA areas overlap\n"},
    {"-v30:8 places BIT at bit 8; its bytes stop below 30", "-v30:8",
     [](RelBuilder& r) {
         // Bits 8 to 7F lie in bytes 21 to 2F. 8 + 78 = 80 is exactly the limit, so neither
         // warning comes.
         r.Module("M").Common(kBit, 0x78).Org(AddressType::CommonRelative, 0);
         r.Common(kData, 1).Org(AddressType::CommonRelative, 0).End();
     },
     "\t BIT   base: 0x0008  size: 0x0078\n\t DATA  base: 0x0030  size: 0x0001\n", ""},
    {"COMMON keeps the largest size, a space sums its parts", "",
     [](RelBuilder& r) {
         // BLK becomes max(10, 20) = 0x14 bytes, DATA 10 + 0x20 = 0x2A.
         r.Module("M").Common("BLK", 10).Common(kData, 10).End();
         // One Org into DATA, in the second module, is enough to have the whole space listed with
         // both parts.
         r.Module("N").Common("BLK", 20).Common(kData, 0x20).Org(AddressType::CommonRelative, 0).End();
     },
     "\tCOMMON base: 0x0000  size: 0x0014\n\t DATA  base: 0x0020  size: 0x002A\n", ""},
    {"a space nobody set the location counter into is not shown", "",
     [](RelBuilder& r) { r.Module("M", 1).Common(kData, 10).End(); },
     "\t CSEG  base: 0x0000  size: 0x0001\n", ""},
};

class AllocateTest : public LinkerTest {};

TEST_F(AllocateTest, SegmentSummaryAndWarnings) {
    for (const AllocationCase& c : kCases) {
        SCOPED_TRACE(c.title);
        RelBuilder rel;
        c.modules(rel);
        WriteFile("m.rel", rel.File());
        // Warnings leave the status at 0, so this holds for the rows with overlaps and overflows
        // too.
        ASSERT_EQ(link(std::string("m -nh -ns ") + c.options), 0) << err;
        // The expected text runs to the end of the output, so an extra segment line fails the row
        // as surely as a missing one.
        std::string want = crlf(std::string("\nSegments used:\n\n") + c.summary + "\nReading m.rel for pass 2\n");
        size_t at = out.find("\r\nSegments used:");
        // Without a summary the whole output is compared, which puts it into the failure message.
        EXPECT_EQ(out.substr(at == std::string::npos ? 0 : at), want);
        EXPECT_EQ(err, crlf(c.warnings));
    }
}

TEST_F(AllocateTest, SpacePartsAndLabelsCountFromTheStartOfTheSpace) {
    RelBuilder rel;
    rel.Module("M").Common(kData, 10).End();
    // M's part takes 20 to 29, so N's part starts at 2A and D2, at offset 1, is 002B.
    rel.Module("N").Common(kData, 4).Entry("D2", AddressType::CommonRelative, 1);
    rel.Common("BLK", 2).Entry("C1", AddressType::CommonRelative, 1).End();
    WriteFile("m.rel", rel.File());
    ASSERT_EQ(link("m -nh -m"), 0) << err;
    std::string map = ReadFile("m.map");
    EXPECT_NE(map.find(crlf("\tC1\t0x0001\t\tD2\t0x002B\t\n")), std::string::npos) << map;
    // A module is a line FFFF with bit 7 set in the first letter of its name: M, 0x4D, becomes
    // 0xCD. BLK is listed with its base, the DATA space is not.
    EXPECT_EQ(ReadFile("m.sym"), crlf("FFFF \xCD\nFFFF \xCE\n0001 C1\n002B D2\n0000 BLK\n"));
}

TEST_F(AllocateTest, NothingLinkedIsError10) {
    // The file ends at once without a module: it opens and reads well, and the error comes from
    // having nothing to link.
    WriteFile("empty.rel", {0x9E});
    EXPECT_EQ(link("empty"), 1);
    EXPECT_EQ(err, crlf("\nError 10 -- Nothing linked\n"));
}

}  // namespace
}  // namespace tvk_test
