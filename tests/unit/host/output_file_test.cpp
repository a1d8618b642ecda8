// Outputs written under a temporary and put in place only when complete; the
// fault hook that makes writes fail and holds an output before its rename.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/fault_hook.h"
#include "host/files.h"
#include "host/run_files.h"

namespace fs = std::filesystem;

namespace {

// The tests share one captured console and install a fault hook on it by pointer. The hook is
// called later, during writes and Commit, so it must outlive those calls; the tests declare it
// before the output that uses it.
class Outputs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tvkit_out_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would add names to the listings, so
        // it is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A missing file gives an empty string, just as an empty one does, so tests that care about
    // presence check the names as well.
    static std::string contents(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void put(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // when put returns.
        std::ofstream(name, std::ios::binary) << text;
    }
    // The names in the folder, so that a left-over temporary shows.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting lets tests compare the whole list.
        std::sort(v.begin(), v.end());
        return v;
    }
    fs::path dir_;
    host::Console console_ = host::Console::captured();
};

// Looks at the disk while an output is held just before its rename.
class HoldBeforeRename : public host::FaultHook {
public:
    // An error of 0 lets the rename go ahead; an errno value makes Commit fail with that error.
    HoldBeforeRename(std::string final_name, int error) : final_(std::move(final_name)), error_(error) {}
    int BeforeRename(std::string_view temp, std::string_view) override {
        // Copied, because the view need not stay valid after the call and the test looks at the
        // name once Commit has returned.
        temp_ = std::string(temp);
        std::ifstream in(final_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        seen_final_ = ss.str();
        seen_temp_exists_ = fs::exists(temp_);
        return error_;
    }
    std::string final_, temp_, seen_final_;
    bool seen_temp_exists_ = false;
    int error_;
};

}  // namespace

TEST_F(Outputs, TheFinalNameChangesOnlyAtCommit) {
    put(path("p.hex"), "old");
    HoldBeforeRename hold(path("p.hex"), 0);
    console_.set_fault_hook(&hold);
    auto f = host::CreateFile(console_, path("p.hex"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->WriteText(":00000001FF\n"));
    EXPECT_EQ(contents(path("p.hex")), "old");
    // The text has gone to a second file, so the final name still reads "old" until Commit.
    EXPECT_EQ(names().size(), 2u);  // the final name and the temporary beside it
    EXPECT_TRUE(f->Commit());
    EXPECT_EQ(hold.seen_final_, "old");  // complete and closed, not yet in place
    EXPECT_TRUE(hold.seen_temp_exists_);
    // The temporary sits in the output's own folder, which keeps the rename within one file
    // system; a rename across two would fail.
    EXPECT_EQ(fs::path(hold.temp_).parent_path(), dir_);
    EXPECT_EQ(contents(path("p.hex")), ":00000001FF\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"p.hex"});
    EXPECT_TRUE(f->Commit());  // a second call changes nothing
}

TEST_F(Outputs, AnOutputGivenUpLeavesThePreviousFile) {
    put(path("kept.rel"), "previous");
    {
        auto f = host::CreateFile(console_, path("kept.rel"));
        ASSERT_TRUE(f);
        f->Write("partial", 7);
    }  // destroyed before Commit, as a fatal error unwinding does
    auto g = host::CreateFile(console_, path("kept.rel"));
    ASSERT_TRUE(g);
    g->Write("partial", 7);
    // Unlike the block above, g stays alive to the end of the test, so the final listing shows
    // that Abandon itself removes the temporary. A later Commit must report failure.
    g->Abandon();
    EXPECT_FALSE(g->Commit());
    auto h = host::CreateFile(console_, path("new.rel"));
    ASSERT_TRUE(h);
    // An output that was never written and never committed must not leave an empty new.rel behind.
    h.reset();
    EXPECT_EQ(contents(path("kept.rel")), "previous");
    EXPECT_EQ(names(), std::vector<std::string>{"kept.rel"});
}

TEST_F(Outputs, TheFirstFailedWriteEndsTheOutput) {
    put(path("p.hex"), "old");
    // The fault is aimed at the final name, although the bytes go to a temporary. The count is per
    // write: "one" passes, and "two" is the second and fails with ENOSPC.
    host::FailNthWrite fail(path("p.hex"), 2, ENOSPC);
    console_.set_fault_hook(&fail);
    auto f = host::CreateFile(console_, path("p.hex"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->WriteText("one\n"));
    EXPECT_FALSE(f->WriteText("two\n"));
    EXPECT_FALSE(f->WriteText("three\n"));  // refused: nothing follows a lost write
    EXPECT_TRUE(f->failed());
    EXPECT_EQ(f->error(), "No space left on device");
    EXPECT_FALSE(f->Commit());
    // The refused third write and the failed Commit never reached the hook, so the count stays at
    // 2.
    EXPECT_EQ(fail.seen(), 2);
    EXPECT_EQ(contents(path("p.hex")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"p.hex"});
}

TEST_F(Outputs, AFailedRenameLeavesNoTemporary) {
    HoldBeforeRename hold(path("x.sym"), EIO);
    console_.set_fault_hook(&hold);
    auto f = host::CreateFile(console_, path("x.sym"));
    ASSERT_TRUE(f);
    f->WriteText("FFFF\n");
    EXPECT_FALSE(f->Commit());
    EXPECT_EQ(f->error(), "Input/output error");
    // There was no earlier x.sym, so an empty folder shows that the temporary was cleaned up and
    // that no final file appeared.
    EXPECT_TRUE(names().empty());
}

TEST_F(Outputs, APlantedLinkIsReplacedNotFollowed) {
    put(path("notes.txt"), "mine");
    // Writing through this link would overwrite notes.txt. The commit must replace the link itself
    // with a regular file.
    fs::create_symlink(path("notes.txt"), path("out.hex"));
    // A link planted where the first temporary would go is stepped over too.
    fs::create_symlink(path("notes.txt"), path("out.hex." + std::to_string(::getpid()) + "-0.tmp"));
    auto f = host::CreateFile(console_, path("out.hex"));
    ASSERT_TRUE(f);
    f->WriteText("data\n");
    ASSERT_TRUE(f->Commit());
    EXPECT_EQ(contents(path("notes.txt")), "mine");
    EXPECT_FALSE(fs::is_symlink(path("out.hex")));
    EXPECT_EQ(contents(path("out.hex")), "data\r\n");
}

TEST_F(Outputs, ModeFollowsTheUmask) {
    // New files ask for 0666, and 0666 without the bits of 027 is 0640. The mask belongs to the
    // whole process, so it is put back before the first ASSERT can leave the test. Commit then
    // runs under the old mask, which shows that the mode is settled at creation.
    mode_t old = ::umask(027);
    auto f = host::CreateFile(console_, path("m.prn"));
    ::umask(old);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Commit());
    struct stat st;
    ASSERT_EQ(::stat(path("m.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Outputs, TheReasonComesFromTheHost) {
    put(path("plain"), "x");
    fs::create_directories(dir_ / "folder");
    // In order: the parent folder does not exist, the parent is a regular file, and the name
    // itself is a folder.
    const std::pair<std::string, std::string> cases[] = {
        {path("missing/p.hex"), "No such file or directory"},
        {path("plain/p.hex"), "Not a directory"},
        {path("folder"), "Is a directory"},
    };
    for (const auto& [name, reason] : cases) {
        std::string why;
        EXPECT_FALSE(host::CreateFile(console_, name, nullptr, &why)) << name;
        EXPECT_EQ(why, reason) << name;
    }
    // Root passes permission checks, so the case means something only for other users. A rename
    // needs write access to the folder, not to the old file, so the read-only file must be refused
    // when the output is created.
    if (::geteuid() != 0) {
        fs::permissions(path("plain"), fs::perms::owner_read);
        std::string why;
        EXPECT_FALSE(host::CreateFile(console_, path("plain"), nullptr, &why));
        EXPECT_EQ(why, "Permission denied");
        EXPECT_EQ(contents(path("plain")), "x");
    }
}

TEST_F(Outputs, DevicesAreWrittenDirectly) {
    auto null = host::CreateFile(console_, "/dev/null");
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->WriteText("gone\n"));
    EXPECT_TRUE(null->Commit());
    // Renaming a temporary over a device would replace it with a regular file, so devices have to
    // be written in place.
    EXPECT_TRUE(fs::exists("/dev/null"));
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", path("full.hex"));
    auto full = host::CreateFile(console_, path("full.hex"));
    ASSERT_TRUE(full);
    full->WriteText("lost\n");
    EXPECT_FALSE(full->Commit());
    // A link that leads to a device is written through, unlike a link to a regular file, and is
    // still a link after the failed Commit.
    EXPECT_TRUE(fs::is_symlink(path("full.hex")));
}

TEST_F(Outputs, TheRunsFilesAreNeverReplaced) {
    put(path("in.asm"), "source");
    fs::create_hard_link(path("in.asm"), path("alias.asm"));
    host::RunFiles files;
    // Only in.asm is registered; alias.asm is refused because the hard link makes it the same
    // file.
    files.AddInput(path("in.asm"));
    std::string why;
    EXPECT_FALSE(host::CreateFile(console_, path("alias.asm"), &files, &why));
    EXPECT_EQ(why, host::RunFiles::kSameFile);
    auto hex = host::CreateFile(console_, path("out.x"), &files);
    ASSERT_TRUE(hex);
    ASSERT_TRUE(hex->Commit());
    // The same name again, also spelt another way, meets the earlier output.
    const std::string same[] = {path("out.x"), (dir_ / "." / "out.x").string(),
                                (dir_ / "sub" / ".." / "out.x").string()};
    // The system resolves "sub/.." through the real folder, so sub must exist before the third
    // spelling is tried.
    fs::create_directories(dir_ / "sub");
    for (const std::string& name : same) {
        why.clear();
        EXPECT_FALSE(host::CreateFile(console_, name, &files, &why)) << name;
        EXPECT_EQ(why, host::RunFiles::kSameFile) << name;
    }
    EXPECT_TRUE(host::CreateFile(console_, path("out.y"), &files));
    // Devices are exempt from the same-file rule: CON and /dev/null can each be opened twice in
    // one run.
    EXPECT_TRUE(host::CreateFile(console_, "CON", &files));
    EXPECT_TRUE(host::CreateFile(console_, "CON", &files));
    EXPECT_TRUE(host::CreateFile(console_, "/dev/null", &files));
    EXPECT_TRUE(host::CreateFile(console_, "/dev/null", &files));
    EXPECT_EQ(contents(path("in.asm")), "source");
}

TEST_F(Outputs, AFailedConsoleWriteIsAFailedWrite) {
    // The hook matches "CON" although the output is opened as "con:", so it is given the device's
    // plain name and not the caller's spelling.
    host::FailNthWrite fail("CON", 2, EIO);
    console_.set_fault_hook(&fail);
    auto con = host::CreateFile(console_, "con:");
    ASSERT_TRUE(con);
    EXPECT_TRUE(con->WriteText(":0100000001FE\n"));
    EXPECT_FALSE(con->WriteText(":00000001FF\n"));
    // The failure is kept on the console as well as on the output, and the captured text holds
    // only the first line.
    EXPECT_TRUE(console_.out_failed());
    EXPECT_FALSE(con->Commit());
    EXPECT_EQ(console_.OutText(), ":0100000001FE\r\n");
}

TEST_F(Outputs, StandardOutputOnAFullDevice) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Keeps the real standard output so that it can be put back. Between the two dup2 calls
    // nothing may leave the test early, or the rest of the run would print to the full device;
    // results are therefore only stored there and checked afterwards.
    int saved = ::dup(1);
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    // Starts as true, so a console output that could not be opened also fails the check below.
    bool commit_ok = true, failed = false;
    {
        // Not a captured console: this one writes to descriptor 1, which is about to point at the
        // full device.
        host::Console real;
        ::fflush(stdout);
        ::dup2(full, 1);
        auto con = host::CreateFile(real, "CON");
        if (con) {
            con->WriteText(":00000001FF\n");
            commit_ok = con->Commit();
        }
        failed = real.out_failed();
        ::dup2(saved, 1);
    }
    ::close(full);
    ::close(saved);
    EXPECT_FALSE(commit_ok);
    EXPECT_TRUE(failed);
}

TEST_F(Outputs, AnExclusiveFileIsNeverCreatedThroughALink) {
    put(path("notes.txt"), "mine");
    fs::create_symlink(path("notes.txt"), path("lib.$$$"));
    std::string why;
    // Exclusive creation fails on a link as on any existing name, and does not go through it to
    // notes.txt.
    EXPECT_FALSE(host::CreateExclusive(console_, path("lib.$$$"), &why));
    EXPECT_EQ(why, "File exists");
    fs::remove(path("lib.$$$"));
    {
        auto f = host::CreateExclusive(console_, path("lib.$$$"));
        ASSERT_TRUE(f);
        // The name is already taken while f is open and uncommitted, so an exclusive file stands
        // under its own name from the start.
        EXPECT_FALSE(host::CreateExclusive(console_, path("lib.$$$")));  // held by this one
        f->Write("\x9E", 1);
    }  // given up: removed
    EXPECT_FALSE(fs::exists(path("lib.$$$")));
    auto g = host::CreateExclusive(console_, path("lib.$$$"));
    ASSERT_TRUE(g);
    g->Write("\x9E", 1);
    // Sync comes while the file is still open, before Commit makes it permanent; without the
    // Commit, destroying g would remove it, as happened to f.
    ASSERT_TRUE(g->Sync());
    ASSERT_TRUE(g->Commit());
    EXPECT_EQ(contents(path("lib.$$$")), "\x9E");
    EXPECT_EQ(contents(path("notes.txt")), "mine");
}

// A run killed while an output is held before its rename leaves the previous
// file under the output's name (the temporary stays behind, as any killed
// program's scratch file does).
TEST_F(Outputs, AKillBeforeTheRenameLeavesThePreviousFile) {
    put(path("p.hex"), "previous");
    // SIGKILL cannot be caught, so neither destructors nor other cleanup run in the child, which
    // is why the temporary remains.
    class KillBeforeRename : public host::FaultHook {
        int BeforeRename(std::string_view, std::string_view) override {
            ::raise(SIGKILL);
            return 0;
        }
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child builds its own console and must not return into the test framework, hence _exit.
    // That line is reached only if the kill never happened, and the parent's WIFSIGNALED check
    // then fails.
    if (child == 0) {
        KillBeforeRename kill;
        host::Console console = host::Console::captured();
        console.set_fault_hook(&kill);
        auto f = host::CreateFile(console, path("p.hex"));
        if (f) {
            f->WriteText(":0100000001FE\n:00000001FF\n");
            f->Commit();
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(contents(path("p.hex")), "previous");
    std::vector<std::string> left = names();
    ASSERT_EQ(left.size(), 2u);
    // The temporary's name is not fixed here, so it is taken as whichever entry is not p.hex. It
    // holds both lines, so all the output was written out before the rename was due.
    EXPECT_EQ(contents(path(left[0] == "p.hex" ? left[1] : left[0])), ":0100000001FE\r\n:00000001FF\r\n");
}
