// The binary and PRG images of -b: the HEX file's bytes at their addresses,
// worked out by hand from the sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm_harness.h"

namespace tvx::testing {
namespace {

struct ImageCase {
    const char* source;
    std::vector<std::string> options;  // "@name": a name in the folder
    const char* file;   // the image's name in the folder
    const char* bytes;  // its bytes; null: no file
};

std::vector<std::string> InFolder(const AsmFolder& folder, std::vector<std::string> options) {
    for (std::string& o : options)
        if (o[0] == '@') o = folder.path(o.substr(1));
    return options;
}

TEST(ImageFile, BytesAsTheHexFileHoldsThem) {
    const ImageCase cases[] = {
        {"\tORG 10h\n\tDB 1\n\tORG 12h\n\tDB 2", {"-b"}, "t.bin", "01 FF 02"},
        {"\tORG 10h\n\tDB 1\n\tDS 2\n\tDB 2", {"-b", "@t.prg"}, "t.prg", "10 00 01 FF FF 02"},
        {"\tORG 0C000h\n\tDB 1", {"-b", "@X.PRG"}, "X.PRG", "00 C0 01"},
        // ORG back: the later byte replaces the earlier one, as a HEX loader takes the later record.
        {"\tORG 10h\n\tDB 1,2\n\tORG 10h\n\tDB 3", {"-b"}, "t.bin", "03 02"},
        {"\tORG 10h\n\t.ALIGN 4\n\tDB 1\n\t.ALIGN 4,0\n\tDB 2", {"-b", "@img"}, "img.bin", "01 00 00 00 02"},
        {"\tORG 200h\n\tDS 4", {"-b"}, "t.bin", ""},
        {"\tORG 200h", {"-b", "@e.prg"}, "e.prg", "00 00"},
        {"\tORG 10h\n\tDB 1", {}, "t.bin", nullptr},
        {"\tORG 10h\n\tDB 1", {"-b", "-nb"}, "t.bin", nullptr},
    };
    for (const ImageCase& c : cases) {
        AsmFolder folder;
        folder.Write("t.asm", std::string(c.source) + "\n");
        RunResult r = folder.run("t.asm", InFolder(folder, c.options));
        EXPECT_EQ(r.status, 0) << c.source << "\n" << r.out;
        EXPECT_EQ(folder.exists(c.file), c.bytes != nullptr) << c.source;
        if (c.bytes) {
            EXPECT_EQ(hex(folder.Read(c.file)), c.bytes) << c.source;
        }
    }
}

// The image is one more output of the run: it cannot replace the source.
TEST(ImageFile, CannotReplaceTheSource) {
    AsmFolder folder;
    folder.Write("t.asm", std::string_view("\tDB 1\n"));
    RunResult r = folder.run("t.asm", InFolder(folder, {"-b", "@t.asm"}));
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_EQ(hex(folder.Read("t.asm")), "09 44 42 20 31 0A");
}

}  // namespace
}  // namespace tvx::testing
