// The scanning pass: malformed modules and files, and the cross-reference lines of the spaces.
#include <functional>

#include "link_test_support.h"

namespace tvk_test {
namespace {

class ScanPassTest : public LinkerTest {};

// The bytes come from a callable so that a plain function and captureless lambdas fit one table,
// and each file is built only when its case runs.
struct MalformedCase {
    const char* title;
    std::function<std::vector<uint8_t>()> file;
};

// Takes the sink's bytes without calling File, so EndModule is the last item and the scan runs out
// of input where it expects another module or EndFile.
std::vector<uint8_t> WithoutEndFile() {
    RelBuilder r;
    r.Module("M").End();
    return r.sink.bytes;
}

const MalformedCase kMalformed[] = {
    {"module not followed by EndFile", WithoutEndFile},
    {"file cut inside an item",
     [] {
         std::vector<uint8_t> b = WithoutEndFile();
         // The last byte holds the final bits of EndModule, so dropping it cuts that item short.
         b.resize(b.size() - 1);
         return b;
     }},
    {"EndFile inside a module",
     [] {
         RelBuilder r;
         r.w.NameItem(LinkItemCode::ProgramName, "M");
         return r.File();
     }},
    {"two ProgramNames",
     [] {
         RelBuilder r;
         // Module has already written a ProgramName, so this raw item is the second; the two size
         // cases below repeat an item in the same way.
         r.Module("M").w.NameItem(LinkItemCode::ProgramName, "N");
         r.End();
         return r.File();
     }},
    {"no ProgramName",
     [] {
         RelBuilder r;
         r.Bytes({1}).End();
         return r.File();
     }},
    {"two DefineDataSize",
     [] {
         RelBuilder r;
         r.Module("M").w.AddressItem(LinkItemCode::DefineDataSize, AddressType::Absolute, 1);
         r.End();
         return r.File();
     }},
    {"two DefineProgramSize",
     [] {
         RelBuilder r;
         r.Module("M").w.AddressItem(LinkItemCode::DefineProgramSize, AddressType::CodeRelative, 1);
         r.End();
         return r.File();
     }},
    {"CommonRelative label without a block",
     [] {
         RelBuilder r;
         // Common is not called first, so no block is selected for the label's offset to count
         // from.
         r.Module("M").Entry("X", AddressType::CommonRelative, 0).End();
         return r.File();
     }},
    {"CommonRelative start address without a block",
     [] {
         RelBuilder r;
         r.Module("M").End(AddressType::CommonRelative, 0);
         return r.File();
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
    // 0x9E is 1001111 (EndFile) and one fill bit. If read, 00 55 would give an absolute byte 0 and
    // then a word cut after four value bits, which is Error 5.
    WriteFile("empty.rel", {0x9E, 0x00, 0x55});  // bytes after EndFile are never read
    RelBuilder r;
    r.Module("M").End();
    WriteFile("m.rel", r.File());
    ASSERT_EQ(link("empty m -nh -ns"), 0) << err;
}

TEST_F(ScanPassTest, CrossReferenceLinesInExtendedSpaceMode) {
    RelBuilder r;
    // The sizes of \x02 and \x04 add up over the modules: B's \x04 part starts at 0022 + 5 = 0027
    // and its \x02 part at bit 10 = 000A. BLK is named by both modules but gets one line.
    r.Module("A").Common("\x02", 10).Common("\x04", 5).Common("BLK", 2).End();
    r.Module("B", 1).Common("\x04", 3).Common("\x02", 4).Common("BLK", 2);
    r.w.RpnExternalItem("X");
    r.w.RpnOperatorItem(RpnOperator::StoreByte);
    r.Bytes({0});
    r.Entry("X", AddressType::CodeRelative, 0).End();
    WriteFile("m.rel", r.File());
    ASSERT_EQ(link("m -x -ns -nh"), 0) << err;
    // BIT 0000 (14 bits), DATA at 0022; in extended-space mode DSEG and COMMON start at 0.
    EXPECT_EQ(ReadFile("m.xrf"), crlf("M A\t0000\t0000\t0022\t0000\t0000\nB BLK\t0000\n"
                                      "M B\t0000\t0000\t0027\t0000\t000A\ng X\t0000\nG X\t0000\n"));
}

TEST_F(ScanPassTest, TooSmallHeapIsError1) {
    RelBuilder r;
    // One byte is placed, so it is the size of 0x4000 and not the content that exhausts the heap.
    r.Module("M", 0x4000).Bytes({1}).End();
    WriteFile("m.rel", r.File());
    EXPECT_EQ(link("m -ns", 0x6000), 1);
    EXPECT_EQ(err, crlf("\nError 1 -- ** Out of Memory **\a\n"));
}

}  // namespace
}  // namespace tvk_test
