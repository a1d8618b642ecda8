/*
 * Compares the file names and module names that the librarian derives from typed names with fixed
 * expected strings, without touching any file.
 */
#include <gtest/gtest.h>

#include "librarian/file_names.h"

namespace {

struct NameCase {
    const char* name;
    const char* extension;
    // True puts the extension in place of a typed one; false adds it only where the name has none.
    // Names such as "CON:" stay whole either way.
    bool replace;
    const char* expected;
};

// Default and forced extensions, quotes, drives, devices, and directories.
TEST(FileNameWithExtension, FollowsTheNameRules) {
    // The extension starts at the first dot after the last slash, so "a.b.c" becomes "a.rel" while
    // "x.y/prog" keeps its folder's dot. A bare drive "b:" gets the name "library", but an empty
    // name gets only the extension.
    const NameCase cases[] = {
        {"lib", ".rel", false, "lib.rel"},
        {"lib.lbr", ".rel", false, "lib.lbr"},
        {"lib.lbr", ".bak", true, "lib.bak"},
        {"lib.rel", ".$$$", true, "lib.$$$"},
        {"\"my\"lib", ".rel", false, "mylib.rel"},
        {"a.b.c", ".rel", true, "a.rel"},
        {"b:", ".rel", false, "b:library.rel"},
        {"b:lib", ".rel", false, "b:lib.rel"},
        {"b:lib.x", ".bak", true, "b:lib.bak"},
        {"CON:", ".rel", false, "CON:"},
        {"LPT1:", ".bak", true, "LPT1:"},
        {"ab:c", ".rel", false, "ab:c"},
        {"../src/prog", ".rel", false, "../src/prog.rel"},
        {"x.y/prog", ".tvr", false, "x.y/prog.tvr"},
        {"x.y/lib", ".bak", true, "x.y/lib.bak"},
        {"sub\\lib.rel", ".$$$", true, "sub\\lib.$$$"},
        {"", ".tvr", false, ".tvr"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(tvr::FileNameWithExtension(
                      c.name, c.extension,
                      c.replace ? host::ExtensionRule::Replace : host::ExtensionRule::KeepTyped),
                  c.expected)
            << c.name << " " << c.extension;
}

// A module without any ProgramName is named after its file.
TEST(ModuleNameFromFile, TakesTheBaseNameCutToSeven) {
    EXPECT_EQ(tvr::ModuleNameFromFile("../objs/foo.rel"), "foo");
    // The drive goes first, then the ten letters of "longername" are cut to seven.
    EXPECT_EQ(tvr::ModuleNameFromFile("b:longername.rel"), "longern");
    // Backslashes separate folders too, and the name ends at its first dot, not its last.
    EXPECT_EQ(tvr::ModuleNameFromFile("dir\\x.y.rel"), "x");
}

}  // namespace
