// Writing libraries and module files: exact byte runs, backups, safe names.
#include "host/files.h"
#include "librarian_fixture.h"

namespace tvr_test {
namespace {

using RebuildTest = LibrarianTest;

TEST_F(RebuildTest, ThreeModulesAddedToANewLibraryInFileOrder) {
    Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("BB", {2, 3}), c = ModuleBytes("CCC");
    WriteFile("three.rel", RelFile({a, b, c}));
    RunResult r = tvr({"lib", "-a", "three"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nNew library:  lib.rel\r\nReading three.rel\r\n"
                               "Constructing lib.rel\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({a, b, c}));
    EXPECT_FALSE(exists("lib.bak"));
    EXPECT_FALSE(exists("lib.$$$"));
}

TEST_F(RebuildTest, DeletingTheOnlyModuleLeavesEndFileAndABackup) {
    // ProgramName "A", EndModule Absolute 0, worked out bit by bit:
    // 1000010 001 01000001 | 1001110 00 00000000 00000000 | 00000 fill.
    const Bytes old = {0x84, 0x50, 0x67, 0x00, 0x00, 0x00, 0x9E};
    WriteFile("lib.rel", old);
    WriteText("lib.bak", "an earlier backup");
    RunResult r = tvr({"lib", "-d", "A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading lib.rel\r\nReconstructing lib.rel\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), Bytes({0x9E}));
    EXPECT_EQ(ReadFile("lib.bak"), old);
    EXPECT_FALSE(exists("lib.$$$"));
}

TEST_F(RebuildTest, ExtractedModulesReAddedGiveTheSameBytes) {
    Bytes a = ModuleBytes("A", {1, 2}), b = ModuleBytes("B"), c = ModuleBytes("C", {7});
    Bytes lib = RelFile({a, b, c});
    WriteFile("lib.rel", lib);
    RunResult r = tvr({"lib", "-e", "*"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading lib.rel\r\nExtracting all modules\r\n");
    EXPECT_EQ(ReadFile("B.rel"), RelFile({b}));
    ASSERT_EQ(tvr({"copy", "-a", "A", "B", "-a", "C"}).status, 0);
    EXPECT_EQ(ReadFile("copy.rel"), lib);
    EXPECT_EQ(ReadFile("lib.rel"), lib);
}

// An extension on the library argument is kept; the other two names replace it.
TEST_F(RebuildTest, TheLibraryExtensionIsReplacedForTemporaryAndBackup) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B");
    WriteFile("set.lbr", RelFile({a, b}));
    ASSERT_EQ(tvr({"set.lbr", "-d", "B"}).status, 0);
    EXPECT_EQ(ReadFile("set.lbr"), RelFile({a}));
    EXPECT_EQ(ReadFile("set.bak"), RelFile({a, b}));
    EXPECT_FALSE(exists("set.$$$"));
}

// A library called x.bak is its own backup name: it is replaced, never lost.
TEST_F(RebuildTest, ALibraryNamedLikeItsBackupIsReplacedInOneStep) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B", {5});
    WriteFile("x.bak", RelFile({a, b}));
    RunResult r = tvr({"x.bak", "-d", "A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading x.bak\r\nReconstructing x.bak\r\n");
    EXPECT_EQ(ReadFile("x.bak"), RelFile({b}));
    EXPECT_FALSE(exists("x.$$$"));
}

// A backup name that is a link to the library is no reason to lose the old
// library: it takes the link's place as the backup.
TEST_F(RebuildTest, ABackupNameLinkedToTheLibraryGetsTheOldLibrary) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B");
    WriteFile("lib.rel", RelFile({a, b}));
    std::filesystem::create_symlink("lib.rel", "lib.bak");
    RunResult r = tvr({"lib", "-d", "A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({b}));
    EXPECT_FALSE(std::filesystem::is_symlink("lib.bak"));
    EXPECT_EQ(ReadFile("lib.bak"), RelFile({a, b}));
    EXPECT_FALSE(exists("lib.$$$"));
}

// When the old library cannot take its backup name, it stays in place and
// the new one waits under the temporary name.
TEST_F(RebuildTest, AFailedBackupRenameKeepsBothLibraries) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B");
    WriteFile("lib.rel", RelFile({a, b}));
    std::filesystem::create_directory("lib.bak");
    WriteText("lib.bak/keep", "x");
    RunResult r = tvr({"lib", "-d", "A"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 4 -- Cannot rename:  lib.rel\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({a, b}));
    EXPECT_EQ(ReadFile("lib.$$$"), RelFile({b}));
}

// A library that is there but cannot be read is not taken for a new one to write over.
TEST_F(RebuildTest, AnUnreadableLibraryIsNotWrittenOver) {
    Bytes a = ModuleBytes("A");
    WriteFile("lib.rel", RelFile({a}));
    WriteFile("y.rel", RelFile({ModuleBytes("Y")}));
    std::filesystem::permissions("lib.rel", std::filesystem::perms::owner_write);
    RunResult r;
    if (!RunWithoutRights({"lib", "-a", "y"}, r)) GTEST_SKIP() << "no user without rights (nobody) on this host";
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  lib.rel\r\n");
    std::filesystem::permissions("lib.rel", std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({a}));
}

// A library called x.$$$ would be its own temporary file: refused, untouched.
TEST_F(RebuildTest, ALibraryNamedLikeItsTemporaryFileIsNotOverwritten) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B");
    WriteFile("x.$$$", RelFile({a, b}));
    RunResult r = tvr({"x.$$$", "-d", "A"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  x.$$$\r\n");
    EXPECT_EQ(ReadFile("x.$$$"), RelFile({a, b}));
}

struct UnsafeCase {
    const char* module;
    const char* shown;
    const char* would_write;
};

// Names from inside a REL file never lead outside the folder or to a device.
TEST_F(RebuildTest, UnsafeModuleNamesAreNotExtracted) {
    const UnsafeCase cases[] = {
        {"../x", "../x", "../x.rel"},   {"a/b", "a/b", "a/b.rel"},
        {"a\\b", "a\\\\b", "a\\b.rel"},   {"c:d", "c:d", "c:d"},
        {"NUL:", "NUL:", "NUL:"},       {"t\x01", "t\\x01", "t\x01.rel"},
    };
    std::filesystem::create_directory("a");
    for (const UnsafeCase& c : cases) {
        Bytes ok = ModuleBytes("OK"), bad = ModuleBytes(c.module, {1});
        WriteFile("lib.rel", RelFile({ok, bad}));
        std::string want = std::string("\r\nError 9 -- Module name \"") + c.shown +
                           "\" is not a safe file name\r\n";
        RunResult r = tvr({"lib", "-e", c.module});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, want);
        EXPECT_EQ(r.out.find("Extracting"), std::string::npos);
        EXPECT_FALSE(exists(c.would_write)) << c.module;
        // Extract-all checks every name before it writes any file.
        r = tvr({"lib", "-e", "*"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, want);
        EXPECT_FALSE(exists("OK.rel"));
        EXPECT_FALSE(exists(c.would_write)) << c.module;
        EXPECT_EQ(ReadFile("lib.rel"), RelFile({ok, bad}));
    }
    // Other commands keep working on such a module.
    WriteFile("lib.rel", RelFile({ModuleBytes("OK"), ModuleBytes("../x")}));
    ASSERT_EQ(tvr({"lib", "-d", "../x", "-m"}).status, 0);
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({ModuleBytes("OK")}));
}

// An extract file that is a file the run reads cannot be created.
TEST_F(RebuildTest, ExtractingOverAFileTheRunReadsIsRefused) {
    Bytes m = ModuleBytes("m", {1}), other = ModuleBytes("o");
    WriteFile("m.rel", RelFile({m, other}));
    RunResult r = tvr({"m", "-d", "o", "-e", "m"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  m.rel\r\n");
    EXPECT_EQ(ReadFile("m.rel"), RelFile({m, other}));

    Bytes q = ModuleBytes("q", {2});
    WriteFile("q.rel", RelFile({q}));
    r = tvr({"lib", "-a", "q", "-e", "q"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  q.rel\r\n");
    EXPECT_EQ(ReadFile("q.rel"), RelFile({q}));
    EXPECT_FALSE(exists("lib.rel"));
}

// A module without ProgramName before any name is named after its file;
// later ones keep the name read last.
TEST_F(RebuildTest, ModulesWithoutProgramName) {
    WriteFile("anon.rel", RelFile({ModuleBytes("", {1}, false), ModuleBytes("K"),
                                     ModuleBytes("", {2}, false)}));
    RunResult r = tvr({"lib", "-a", "anon", "-m"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\r\nanon    K       K       \r\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tvr_test
