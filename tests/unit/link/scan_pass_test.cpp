// The scanning pass: malformed modules and files, and the cross-reference lines of the spaces.
#include <functional>

#include "link_test_support.h"

namespace tvk_test {
namespace {

class ScanPassTest : public LinkerTest {};

struct MalformedCase {
    const char* title;
    std::function<std::vector<uint8_t>()> file;
};

std::vector<uint8_t> WithoutEndFile() {
    RelBuilder r;
    r.module("M").end();
    return r.sink.bytes;
}

const MalformedCase kMalformed[] = {
    {"module not followed by EndFile", WithoutEndFile},
    {"file cut inside an item",
     [] {
         std::vector<uint8_t> b = WithoutEndFile();
         b.resize(b.size() - 1);
         return b;
     }},
    {"EndFile inside a module",
     [] {
         RelBuilder r;
         r.w.NameItem(LinkItemCode::ProgramName, "M");
         return r.file();
     }},
    {"two ProgramNames",
     [] {
         RelBuilder r;
         r.module("M").w.NameItem(LinkItemCode::ProgramName, "N");
         r.end();
         return r.file();
     }},
    {"no ProgramName",
     [] {
         RelBuilder r;
         r.bytes({1}).end();
         return r.file();
     }},
    {"two DefineDataSize",
     [] {
         RelBuilder r;
         r.module("M").w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, 1);
         r.end();
         return r.file();
     }},
    {"two DefineProgramSize",
     [] {
         RelBuilder r;
         r.module("M").w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 1);
         r.end();
         return r.file();
     }},
    {"CommonRelative label without a block",
     [] {
         RelBuilder r;
         r.module("M").entry("X", AddressType::CommonRelative, 0).end();
         return r.file();
     }},
    {"CommonRelative start address without a block",
     [] {
         RelBuilder r;
         r.module("M").end(AddressType::CommonRelative, 0);
         return r.file();
     }},
};

TEST_F(ScanPassTest, MalformedFilesAreError5) {
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.title);
        WriteFile("bad.rel", c.file());
        EXPECT_EQ(link("bad"), 1);
        EXPECT_EQ(err, crlf("\nError 5 -- bad.rel is not a proper .REL file\n"));
    }
}

TEST_F(ScanPassTest, FileOfEndFileAloneLinksNothing) {
    WriteFile("empty.rel", {0x9E, 0x00, 0x55});  // bytes after EndFile are never read
    RelBuilder r;
    r.module("M").end();
    WriteFile("m.rel", r.file());
    ASSERT_EQ(link("empty m -nh -ns"), 0) << err;
}

TEST_F(ScanPassTest, CrossReferenceLinesInExtendedSpaceMode) {
    RelBuilder r;
    r.module("A").common("\x02", 10).common("\x04", 5).common("BLK", 2).end();
    r.module("B", 1).common("\x04", 3).common("\x02", 4).common("BLK", 2);
    r.w.RpnExternalItem("X");
    r.w.RpnOperatorItem(RpnOperator::StoreByte);
    r.bytes({0});
    r.entry("X", AddressType::CodeRelative, 0).end();
    WriteFile("m.rel", r.file());
    ASSERT_EQ(link("m -x -ns -nh"), 0) << err;
    // BIT 0000 (14 bits), DATA at 0022; in extended-space mode DSEG and COMMON start at 0.
    EXPECT_EQ(ReadFile("m.xrf"), crlf("M A\t0000\t0000\t0022\t0000\t0000\nB BLK\t0000\n"
                                      "M B\t0000\t0000\t0027\t0000\t000A\ng X\t0000\nG X\t0000\n"));
}

TEST_F(ScanPassTest, TooSmallHeapIsError1) {
    RelBuilder r;
    r.module("M", 0x4000).bytes({1}).end();
    WriteFile("m.rel", r.file());
    EXPECT_EQ(link("m -ns", 0x6000), 1);
    EXPECT_EQ(err, crlf("\nError 1 -- ** Out of Memory **\a\n"));
}

}  // namespace
}  // namespace tvk_test
