// A library that no kill, second run, planted link or full disk can lose.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/file_locks.h"
#include "librarian_fixture.h"

namespace tvr_test {
namespace {

// What a test hook throws to leave a run where it is, as a kill would.
struct Killed {};

class SafeRewriteTest : public LibrarianTest {
protected:
    // A library of `count` modules M000, M001, ..., each with a byte of its own.
    static std::vector<Bytes> Modules(int count) {
        std::vector<Bytes> mods;
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "M%03d", i);
            mods.push_back(ModuleBytes(name, {static_cast<uint8_t>(i)}));
        }
        return mods;
    }
    static Bytes Library(const std::vector<Bytes>& mods, size_t from = 0) {
        Bytes out;
        for (size_t i = from; i < mods.size(); ++i) out.insert(out.end(), mods[i].begin(), mods[i].end());
        out.push_back(0x9E);
        return out;
    }
    static bool IsLink(const std::string& name) { return std::filesystem::is_symlink(name); }
};

const std::string kLostLibrary = "\r\nError 10 -- Library not found; recover it from:  ";
const std::string kInUse = "\r\nError 11 -- Library in use by another run:  lib.rel\r\n";

// A missing library with a complete library left under the temporary name (a
// new library whose run ended before it got its name) is never taken for a
// new one: every run stops, names that file and leaves it alone. A backup is
// no such copy: a new library leaves it as it is.
TEST_F(SafeRewriteTest, AMissingLibraryWithACompleteTemporaryStopsEveryRun) {
    const Bytes left = RelFile({ModuleBytes("LEFT", {1})});
    WriteFile("new.rel", RelFile({ModuleBytes("NEW")}));
    const std::vector<std::vector<std::string>> runs = {
        {"lib", "-m"}, {"lib", "-a", "new"}, {"lib", "-d", "LEFT"}, {"lib", "-e", "*"}};
    for (bool with_backup : {false, true}) {
        WriteFile("lib.$$$", left);
        if (with_backup) WriteText("lib.bak", "old library");
        for (const std::vector<std::string>& args : runs) {
            RunResult r = tvr(args);
            EXPECT_EQ(r.status, 255) << args[1];
            EXPECT_EQ(r.out, kBanner + "\r\n");
            EXPECT_EQ(r.err, kLostLibrary + "lib.$$$\r\n");
            EXPECT_FALSE(exists("lib.rel"));
            EXPECT_EQ(ReadFile("lib.$$$"), left);
            if (with_backup) {
                EXPECT_EQ(ReadText("lib.bak"), "old library");
            }
        }
    }
}

// Whatever else is left beside a missing library holds nothing that could be
// lost: the run makes a new library, removes the leftover temporary and never
// touches the backup, which may belong to the library the user removed.
TEST_F(SafeRewriteTest, AMissingLibraryIsANewOneWhenNothingCompleteWouldBeLost) {
    const Bytes whole = RelFile({ModuleBytes("A", {1, 2, 3}), ModuleBytes("B", {4, 5, 6})});
    struct Leftover {
        const char* what;
        Bytes temporary;
        bool none;  // no file at all
    };
    const Leftover leftovers[] = {
        {"a library cut in its second module", Bytes(whole.begin(), whole.end() - 6), false},
        {"a library cut before its EndFile", Bytes(whole.begin(), whole.end() - 1), false},
        {"an empty file", {}, false},
        {"text", {'n', 'o', 't', ' ', 'R', 'E', 'L'}, false},
        {"nothing", {}, true},
    };
    const Bytes added = RelFile({ModuleBytes("NEW")});
    WriteFile("new.rel", added);
    for (const Leftover& l : leftovers) {
        std::filesystem::remove("lib.rel");
        WriteText("lib.bak", "old library");
        if (!l.none) WriteFile("lib.$$$", l.temporary);
        RunResult r = tvr({"lib", "-a", "new"});
        EXPECT_EQ(r.status, 0) << l.what << ": " << r.err;
        EXPECT_EQ(r.out, kBanner + "\r\nNew library:  lib.rel\r\nReading new.rel\r\nConstructing lib.rel\r\n");
        EXPECT_EQ(ReadFile("lib.rel"), added) << l.what;
        EXPECT_FALSE(exists("lib.$$$")) << l.what;
        EXPECT_EQ(ReadText("lib.bak"), "old library") << l.what;
    }
    // A complete library larger than the run may hold in memory is none a run
    // wrote: it is removed, never read into a run that would run out of memory.
    WriteFile("lib.$$$", Library(Modules(2000)));
    std::filesystem::remove("lib.rel");
    RunResult r = tvr({"lib", "-a", "new"}, 12000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("lib.rel"), added);
    EXPECT_FALSE(exists("lib.$$$"));
}

// The way docs/make.md once built a library: edit it in place (which leaves a
// backup), remove it, build it anew. Every build works.
TEST_F(SafeRewriteTest, ALibraryRemovedAfterAnEditInPlaceIsBuiltAnew) {
    const Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("B", {2}), b2 = ModuleBytes("B", {3});
    WriteFile("a.rel", RelFile({a}));
    WriteFile("b.rel", RelFile({b}));
    ASSERT_EQ(tvr({"lib", "-q", "-a", "a", "b"}).status, 0);
    WriteFile("b.rel", RelFile({b2}));
    ASSERT_EQ(tvr({"lib", "-q", "-r", "B", "b"}).status, 0);
    EXPECT_EQ(ReadFile("lib.bak"), RelFile({a, b}));
    for (int build = 0; build < 2; ++build) {
        std::filesystem::remove("lib.rel");
        RunResult r = tvr({"lib", "-q", "-a", "a", "b"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(ReadFile("lib.rel"), RelFile({a, b2}));
        EXPECT_EQ(ReadFile("lib.bak"), RelFile({a, b}));
    }
}

// A new library whose run is killed while it is written leaves a cut
// temporary file; the runs after it are not wedged by it.
TEST_F(SafeRewriteTest, ANewLibraryKilledWhileWrittenWedgesNoLaterRun) {
    const std::vector<Bytes> mods = Modules(3);
    WriteFile("three.rel", Library(mods));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tvr::RunSettings kill;
        kill.step_hook = [](tvr::RunStep at) {
            if (at == tvr::RunStep::ModuleWritten) ::raise(SIGKILL);
        };
        host::Console console = host::Console::captured();
        ::_exit(tvr::Run(console, {"newlib", "-a", "three"}, kill));
    }
    int wait_status = 0;
    ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wait_status));
    EXPECT_FALSE(exists("newlib.rel"));
    EXPECT_EQ(ReadFile("newlib.$$$"), mods[0]);  // cut after its first module
    RunResult r = tvr({"newlib", "-a", "three"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("newlib.rel"), Library(mods));
    EXPECT_FALSE(exists("newlib.$$$"));
    r = tvr({"newlib", "-d", "M001"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A run killed at any step of its rewrite leaves a complete library under the
// library's name, and the ordinary runs after it lose no module.
TEST_F(SafeRewriteTest, AKillAtAnyStepOfTheRewriteLosesNoModule) {
    const std::vector<Bytes> mods = Modules(30);
    const Bytes before = Library(mods), after = Library(mods, 1);
    const tvr::RunStep steps[] = {tvr::RunStep::LibraryLoaded, tvr::RunStep::TemporaryWritten,
                                  tvr::RunStep::BackupMade, tvr::RunStep::LibraryReplaced};
    WriteFile("new.rel", RelFile({ModuleBytes("NEW", {0xAA})}));
    for (tvr::RunStep step : steps) {
        WriteFile("lib.rel", before);
        std::filesystem::remove("lib.bak");
        tvr::RunSettings kill;
        kill.step_hook = [step](tvr::RunStep at) {
            if (at == step) throw Killed();
        };
        EXPECT_THROW(tvr({"lib", "-d", "M000"}, kill), Killed);
        const bool replaced = step == tvr::RunStep::LibraryReplaced;
        const Bytes& now = replaced ? after : before;
        EXPECT_EQ(ReadFile("lib.rel"), now) << static_cast<int>(step);
        if (step == tvr::RunStep::BackupMade || replaced) {
            EXPECT_EQ(ReadFile("lib.bak"), before);
        }

        RunResult add = tvr({"lib", "-a", "new"});
        EXPECT_EQ(add.status, 0) << add.err;
        RunResult del = tvr({"lib", "-d", "NEW"});
        EXPECT_EQ(del.status, 0) << del.err;
        EXPECT_EQ(ReadFile("lib.rel"), now) << static_cast<int>(step);
        EXPECT_FALSE(exists("lib.$$$"));
    }
}

// The same with a real kill: the process ends at once, nothing is unwound,
// its lock goes with it, and the next run takes up the library.
TEST_F(SafeRewriteTest, ARunKilledBySignalLeavesALibraryTheNextRunTakesUp) {
    const std::vector<Bytes> mods = Modules(30);
    const Bytes before = Library(mods), after = Library(mods, 1);
    const Bytes added = ModuleBytes("NEW", {0xAA});
    WriteFile("new.rel", RelFile({added}));
    for (tvr::RunStep step : {tvr::RunStep::TemporaryWritten, tvr::RunStep::BackupMade}) {
        WriteFile("lib.rel", before);
        std::filesystem::remove("lib.bak");
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tvr::RunSettings kill;
            kill.step_hook = [step](tvr::RunStep at) {
                if (at == step) ::raise(SIGKILL);
            };
            host::Console console = host::Console::captured();
            ::_exit(tvr::Run(console, {"lib", "-d", "M000"}, kill));
        }
        int wait_status = 0;
        ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(wait_status));
        EXPECT_EQ(ReadFile("lib.rel"), before);
        EXPECT_EQ(ReadFile("lib.$$$"), after);  // complete, but never put in place
        RunResult r = tvr({"lib", "-a", "new"});
        EXPECT_EQ(r.status, 0) << r.err;
        Bytes want = before;
        want.insert(want.end() - 1, added.begin(), added.end());
        EXPECT_EQ(ReadFile("lib.rel"), want);
        EXPECT_EQ(ReadFile("lib.bak"), before);
        EXPECT_FALSE(exists("lib.$$$"));
    }
}

// A file that takes a new library's name while the library is written is
// never replaced: error 4, and the new library waits under the temporary name.
TEST_F(SafeRewriteTest, ANewLibraryNeverReplacesAFileThatTookItsName) {
    Bytes n = ModuleBytes("N");
    WriteFile("n.rel", RelFile({n}));
    tvr::RunSettings meanwhile;
    meanwhile.step_hook = [this](tvr::RunStep at) {
        if (at == tvr::RunStep::TemporaryWritten) WriteText("lib.rel", "written by someone else");
    };
    RunResult r = tvr({"lib", "-a", "n"}, meanwhile);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 4 -- Cannot rename:  lib.$$$\r\n");
    const std::string other = "written by someone else";
    EXPECT_EQ(ReadFile("lib.rel"), Bytes(other.begin(), other.end()));
    EXPECT_EQ(ReadFile("lib.$$$"), RelFile({n}));
}

// While one run works on a library, a second one stops at once and changes nothing.
TEST_F(SafeRewriteTest, ASecondRunOnTheLibraryFailsAtOnce) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B"), c = ModuleBytes("C");
    WriteFile("lib.rel", RelFile({a, b, c}));
    RunResult second;
    tvr::RunSettings first;
    first.step_hook = [&](tvr::RunStep at) {
        if (at == tvr::RunStep::LibraryLoaded) second = tvr({"lib", "-d", "B"});
    };
    RunResult r = tvr({"lib", "-d", "A"}, first);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(second.status, 255);
    EXPECT_EQ(second.out, kBanner + "\r\n");
    EXPECT_EQ(second.err, kInUse);
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({b, c}));
    EXPECT_EQ(ReadFile("lib.bak"), RelFile({a, b, c}));
    EXPECT_FALSE(exists("lib.$$$"));

    // A temporary file held by another process's run stops a run just the same.
    std::unique_ptr<host::LockedFile> held;
    ASSERT_EQ(host::LockedFile::Create("lib.$$$", held), host::LockedFile::Outcome::Held);
    r = tvr({"lib", "-m"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, kInUse);
    EXPECT_TRUE(exists("lib.$$$"));
    held.reset();
    // Once given up, the file is stale: the next run removes it and goes on.
    r = tvr({"lib", "-d", "B"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({c}));
    EXPECT_FALSE(exists("lib.$$$"));
}

// Two runs at once, the first one waiting on a pipe it reads after loading
// the library: the second stops with error 11, the first one's change is kept.
TEST_F(SafeRewriteTest, ARunWaitingOnAPipeHoldsTheLibrary) {
    Bytes a = ModuleBytes("A"), b = ModuleBytes("B"), p = ModuleBytes("P", {7});
    WriteFile("lib.rel", RelFile({a, b}));
    ASSERT_EQ(::mkfifo("pipe.rel", 0600), 0);
    RunResult first;
    std::atomic<bool> done = false;
    std::thread waiting([&] {
        first = tvr({"lib", "-d", "A", "-a", "pipe"});
        done = true;
    });
    // The first run holds the library from before it opens the pipe; wait
    // until its temporary file is there (a loaded machine may take seconds).
    for (int i = 0; i < 60000 && !exists("lib.$$$") && !done; ++i) ::usleep(1000);
    const bool held = exists("lib.$$$");
    RunResult second;
    if (held) second = tvr({"lib", "-d", "B"});
    // Writing the pipe's end lets the first run go on. The open never blocks:
    // it waits for the first run's read end only while that run is alive.
    Bytes rel = RelFile({p});
    int fd = -1;
    while (!done && (fd = ::open("pipe.rel", O_WRONLY | O_NONBLOCK)) < 0) ::usleep(1000);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        EXPECT_EQ(::write(fd, rel.data(), rel.size()), static_cast<ssize_t>(rel.size()));
        ::close(fd);
    }
    // A run that opened the pipe a second time would wait for ever: an empty
    // write end lets it go on to fail.
    for (int i = 0; i < 10000 && !done; ++i) ::usleep(1000);
    if (!done) {
        fd = ::open("pipe.rel", O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    waiting.join();
    ASSERT_TRUE(held) << "the first run never held the library: " << first.err;
    EXPECT_EQ(second.status, 255);
    EXPECT_EQ(second.err, kInUse);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, kBanner + "\r\nReading lib.rel\r\nReading pipe.rel\r\nReconstructing lib.rel\r\n");
    // The pipe's module comes from the bytes read once: it is not opened again.
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({b, p}));
}

// Whatever is found under the temporary name is never written through: a
// link to another file is removed, and that file stays as it was.
TEST_F(SafeRewriteTest, ALinkPlantedAsTheTemporaryIsNeverWrittenThrough) {
    Bytes a = ModuleBytes("A"), mb = ModuleBytes("MB", {1});
    WriteFile("mb.rel", RelFile({mb}));
    const std::string notes = "someone's notes\n";
    enum class Plant { Symbolic, Hard, Dangling };
    for (Plant plant : {Plant::Symbolic, Plant::Hard, Plant::Dangling}) {
        WriteFile("lib.rel", RelFile({a}));
        WriteText("notes.txt", notes);
        std::filesystem::remove("gone.txt");
        if (plant == Plant::Symbolic) std::filesystem::create_symlink("notes.txt", "lib.$$$");
        if (plant == Plant::Hard) std::filesystem::create_hard_link("notes.txt", "lib.$$$");
        if (plant == Plant::Dangling) std::filesystem::create_symlink("gone.txt", "lib.$$$");
        RunResult r = tvr({"lib", "-a", "mb"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile("notes.txt"), Bytes(notes.begin(), notes.end()));
        EXPECT_FALSE(exists("gone.txt"));
        EXPECT_FALSE(IsLink("lib.rel"));
        EXPECT_FALSE(std::filesystem::equivalent("lib.rel", "notes.txt"));
        EXPECT_EQ(ReadFile("lib.rel"), RelFile({a, mb}));
        EXPECT_EQ(ReadFile("lib.bak"), RelFile({a}));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("lib.$$$")));
    }
}

// The library's modules come from the bytes loaded at start, whatever
// happens to the file under its name afterwards.
TEST_F(SafeRewriteTest, ModulesAreCopiedFromTheBytesLoaded) {
    Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("B", {2, 3});
    WriteFile("lib.rel", RelFile({a, b}));
    tvr::RunSettings overwrite;
    overwrite.step_hook = [this](tvr::RunStep at) {
        if (at == tvr::RunStep::LibraryLoaded) WriteText("lib.rel", "changed in place");
    };
    RunResult r = tvr({"lib", "-e", "B", "-d", "A"}, overwrite);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("B.rel"), RelFile({b}));
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({b}));
}

// A disk that fills while the new library is written: error 3, the library
// as it was, no temporary and no backup left.
TEST_F(SafeRewriteTest, AFullDiskLeavesTheLibraryAsItWas) {
    Bytes a = ModuleBytes("A");
    WriteFile("lib.rel", RelFile({a}));
    Bytes many;
    for (int i = 0; i < 200; ++i) {
        Bytes one = ModuleBytes("BIG", {static_cast<uint8_t>(i), 1, 2, 3});
        many.insert(many.end(), one.begin(), one.end());
    }
    many.push_back(0x9E);
    WriteFile("big.rel", many);
    // Writes past 256 bytes fail as on a full disk.
    struct rlimit old_limit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct sigaction ignore = {}, old_action;
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    RunResult r = tvr({"lib", "-a", "big"});
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::sigaction(SIGXFSZ, &old_action, nullptr);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 3 -- Close error on:  lib.$$$\r\n");
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({a}));
    EXPECT_FALSE(exists("lib.$$$"));
    EXPECT_FALSE(exists("lib.bak"));
}

}  // namespace
}  // namespace tvr_test
