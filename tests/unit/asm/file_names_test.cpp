// The names of the files of a run: the extension rules of BuildFileName, a
// drive alone, devices, folders, and the module name taken from the source.
#include <gtest/gtest.h>

#include "asm/options.h"
#include "asm_harness.h"

namespace tvx::testing {
namespace {

// Passes literal strings to two naming functions and compares what they return. The default
// extension is added only where the last part of the path has none, so the dot in a folder such as
// x.y does not count. The rows are independent, and a failed one does not stop the rest.
TEST(FileNames, BuildFileName) {
    struct C {
        const char* name;
        const char* ext;
        // True replaces an extension already there, so prog.src with .rel gives prog.rel; false
        // keeps it.
        bool derived;
        // Supplies the folder and base name when the name is a drive alone.
        const char* source;
        const char* result;
    };
    const C cases[] = {
        {"prog", ".asm", false, "", "prog.asm"},
        {"prog.src", ".asm", false, "", "prog.src"},
        {"prog.src", ".rel", true, "prog.src", "prog.rel"},
        {"\"my prog\"", ".asm", false, "", "my prog.asm"},
        {"PRN:", ".prn", false, "x.asm", "PRN:"},
        {"list", ".prn", false, "x.asm", "list.prn"},
        {"list.txt", ".prn", false, "x.asm", "list.txt"},
        {"b:", ".err", false, "a:\\work\\prog.asm", "b:\\work\\prog.err"},
        {"b:", ".err", false, "prog.asm", "b:prog.err"},
        {"-x", ".err", false, "p.asm", "-x.err"},
        {"../src/prog", ".asm", false, "", "../src/prog.asm"},
        {"x.y/prog", ".asm", false, "", "x.y/prog.asm"},
        {"x.y\\prog", ".asm", false, "", "x.y\\prog.asm"},
        {"x.y/prog.s", ".rel", true, "x.y/prog.s", "x.y/prog.rel"},
    };
    for (const C& c : cases) EXPECT_EQ(BuildFileName(c.name, c.ext, c.derived, c.source), c.result) << c.name;
}

TEST(FileNames, ModuleName) {
    EXPECT_EQ(ModuleNameOf("a:\\work\\prog.asm"), "prog");
    EXPECT_EQ(ModuleNameOf("../src/demo.asm"), "demo");
    // The base name has 21 letters and is cut to its first 16; the drive prefix goes too.
    EXPECT_EQ(ModuleNameOf("c:abcdefghijklmnopqrstu.asm"), "abcdefghijklmnop");
    EXPECT_EQ(ModuleNameOf("x.y/z"), "z");
}

}  // namespace
}  // namespace tvx::testing
