// Where a run puts the library's files: through symbolic links to the file
// itself, one lock for every name of a file, the user's rights and the file's
// own, and the temporary and backup names of two libraries of one stem.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "librarian_fixture.h"

namespace tvr_test {
namespace {

namespace fs = std::filesystem;

const std::string kInUse = "\r\nError 11 -- Library in use by another run:  ";

class LibraryFilesTest : public LibrarianTest {
protected:
    static mode_t ModeOf(const std::string& name) {
        struct stat st;
        return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static gid_t GroupOf(const std::string& name) {
        struct stat st;
        return ::stat(name.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
    }
};

// A library reached through symbolic links is updated where it lies: the
// temporary and the backup go beside the real file, and the links stay.
TEST_F(LibraryFilesTest, ALinkedLibraryIsUpdatedWhereItLies) {
    const Bytes a = ModuleBytes("A", {1}), fill = ModuleBytes("FILL", {2});
    fs::create_directory("../common");
    WriteFile("../common/mathlib.rel", RelFile({a}));
    WriteFile("fill.rel", RelFile({fill}));
    fs::create_symlink("../common/mathlib.rel", "mathlib.rel");
    fs::create_symlink("mathlib.rel", "chain.rel");  // a link to the link

    RunResult r = tvr({"mathlib", "-a", "fill"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading mathlib.rel\r\nReading fill.rel\r\nReconstructing mathlib.rel\r\n");
    EXPECT_TRUE(fs::is_symlink("mathlib.rel"));
    EXPECT_EQ(fs::read_symlink("mathlib.rel"), "../common/mathlib.rel");
    EXPECT_EQ(ReadFile("../common/mathlib.rel"), RelFile({a, fill}));
    EXPECT_EQ(ReadFile("../common/mathlib.bak"), RelFile({a}));
    for (const char* none : {"mathlib.bak", "mathlib.$$$", "../common/mathlib.$$$", "chain.bak"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(none))) << none;

    r = tvr({"chain", "-d", "FILL"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink("chain.rel"));
    EXPECT_TRUE(fs::is_symlink("mathlib.rel"));
    EXPECT_EQ(ReadFile("../common/mathlib.rel"), RelFile({a}));
    EXPECT_EQ(ReadFile("../common/mathlib.bak"), RelFile({a, fill}));

    // A link to a library not made yet: the library is made where it leads.
    fs::create_symlink("../common/new.rel", "new.rel");
    r = tvr({"new", "-a", "fill"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nNew library:  new.rel\r\nReading fill.rel\r\nConstructing new.rel\r\n");
    EXPECT_TRUE(fs::is_symlink("new.rel"));
    EXPECT_EQ(ReadFile("../common/new.rel"), RelFile({fill}));
}

// The lock belongs to the library's file: runs that reach it by two names, a
// link and the file, or two hard links, exclude each other. A library with
// two hard links is replaced as ar replaces an archive: the name the run was
// given gets the new file, the other keeps the old one.
TEST_F(LibraryFilesTest, TwoNamesOfOneLibraryExcludeEachOther) {
    const Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("B", {2});
    fs::create_directory("../common");
    struct Names {
        const char* first;
        const char* second;
        bool hard;
    };
    for (Names names : {Names{"link", "../common/lib", false}, Names{"../common/lib", "link", false},
                        Names{"one", "two", true}}) {
        fs::remove("link.rel");
        WriteFile("../common/lib.rel", RelFile({a, b}));
        if (names.hard) {
            WriteFile("one.rel", RelFile({a, b}));
            fs::remove("two.rel");
            fs::create_hard_link("one.rel", "two.rel");
        } else {
            fs::create_symlink("../common/lib.rel", "link.rel");
        }
        RunResult second;
        tvr::RunSettings first;
        first.step_hook = [&](tvr::RunStep at) {
            if (at == tvr::RunStep::LibraryLoaded) second = tvr({names.second, "-d", "B"});
        };
        RunResult r = tvr({names.first, "-d", "A"}, first);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(second.status, 255) << names.second;
        EXPECT_EQ(second.err, kInUse + names.second + ".rel\r\n");
        if (names.hard) {
            EXPECT_EQ(ReadFile("one.rel"), RelFile({b}));
            EXPECT_EQ(ReadFile("two.rel"), RelFile({a, b}));
            EXPECT_FALSE(fs::equivalent("one.rel", "two.rel"));
        } else {
            EXPECT_EQ(ReadFile("../common/lib.rel"), RelFile({b}));
            EXPECT_TRUE(fs::is_symlink("link.rel"));
        }
    }
}

// A library the user may not write is refused as an output would be (error
// 2), and stays as it was; the user may still list it.
TEST_F(LibraryFilesTest, ALibraryTheUserMayNotWriteIsRefused) {
    const Bytes lib = RelFile({ModuleBytes("A", {1})});
    WriteFile("lib.rel", lib);
    WriteFile("fill.rel", RelFile({ModuleBytes("FILL", {2})}));
    ::chmod("lib.rel", 0444);
    RunResult r;
    if (!RunWithoutRights({"lib", "-a", "fill"}, r)) GTEST_SKIP() << "no user without rights (nobody) on this host";
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  lib.rel\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), lib);
    EXPECT_EQ(ModeOf("lib.rel"), 0444u);
    EXPECT_FALSE(exists("lib.$$$"));
    EXPECT_FALSE(exists("lib.bak"));
    ASSERT_TRUE(RunWithoutRights({"lib", "-m", "-e", "A"}, r));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("A.rel"), lib);
}

// The rewritten library keeps the old file's permissions, and its group
// where the host lets the user give it.
TEST_F(LibraryFilesTest, TheRewrittenLibraryKeepsItsModeAndGroup) {
    WriteFile("lib.rel", RelFile({ModuleBytes("A", {1})}));
    WriteFile("fill.rel", RelFile({ModuleBytes("FILL", {2})}));
    // A group of the user's other than the one new files get.
    gid_t group = ::getegid();
    if (::geteuid() == 0) {
        if (const struct group* g = ::getgrnam("nogroup")) group = g->gr_gid;
    } else {
        gid_t groups[64];
        int count = ::getgroups(64, groups);
        for (int i = 0; i < count; ++i)
            if (groups[i] != ::getegid()) group = groups[i];
    }
    ASSERT_EQ(::chown("lib.rel", static_cast<uid_t>(-1), group), 0);
    // A mode that no new file gets, whatever the umask.
    ASSERT_EQ(::chmod("lib.rel", 0660), 0);
    RunResult r = tvr({"lib", "-a", "fill"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ModeOf("lib.rel"), 0660u);
    EXPECT_EQ(GroupOf("lib.rel"), group);
    if (group == ::getegid()) GTEST_SKIP() << "the user has no second group: the group was not changed";
}

// Two libraries of one stem in one folder would share io.$$$ and io.bak:
// each takes its whole name before the extension instead, says so, and an
// io.bak already there is left to whichever library it was made for.
TEST_F(LibraryFilesTest, TwoLibrariesOfOneStemKeepTheirNamesApart) {
    const Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("B", {2}), c = ModuleBytes("C", {3});
    WriteFile("io.rel", RelFile({a, b}));
    WriteFile("io.lib", RelFile({b, c}));
    WriteText("io.bak", "an earlier backup");
    RunResult r = tvr({"io.lib", "-d", "C"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner +
                         "\r\nio.lib shares its stem with io.rel: temporary io.lib.$$$, backup io.lib.bak\r\n"
                         "Reading io.lib\r\nReconstructing io.lib\r\n");
    EXPECT_EQ(ReadFile("io.lib"), RelFile({b}));
    EXPECT_EQ(ReadFile("io.lib.bak"), RelFile({b, c}));
    r = tvr({"io", "-d", "A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("io.rel"), RelFile({b}));
    EXPECT_EQ(ReadFile("io.rel.bak"), RelFile({a, b}));
    EXPECT_EQ(ReadText("io.bak"), "an earlier backup");
    EXPECT_FALSE(exists("io.$$$"));

    // Two runs at once, one on each, do not hold each other up.
    RunResult other;
    tvr::RunSettings first;
    first.step_hook = [&](tvr::RunStep at) {
        if (at == tvr::RunStep::LibraryLoaded) other = tvr({"io.lib", "-q", "-m"});
    };
    EXPECT_EQ(tvr({"io", "-q", "-m"}, first).status, 0);
    EXPECT_EQ(other.status, 0) << other.err;

    // Files of that stem that are no REL files (a source, a listing) are no
    // libraries: the names stay io.$$$ and io.bak.
    fs::remove("io.lib");
    WriteText("io.asm", "\tCSEG\n\tEND\n");
    WriteText("io.prn", "listing\n");
    r = tvr({"io", "-a", "io.lib.bak"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading io.rel\r\nReading io.lib.bak\r\nReconstructing io.rel\r\n");
    EXPECT_EQ(ReadFile("io.bak"), RelFile({b}));
}

}  // namespace
}  // namespace tvr_test
