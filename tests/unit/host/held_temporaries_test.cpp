// The temporaries a run holds for its signal handler, the process set-up every
// program starts with, and a console that reports a failed write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host/console.h"
#include "host/fault_hook.h"
#include "host/file_locks.h"
#include "host/files.h"
#include "host/held_temporaries.h"
#include "host/links.h"
#include "host/process_setup.h"

namespace fs = std::filesystem;

namespace {

class HeldTemporaries : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tvkit_held_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    size_t entries() const {
        size_t n = 0;
        for (auto it = fs::directory_iterator(dir_); it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
    fs::path dir_;
    host::Console console_ = host::Console::captured();
};

// Each kind of file the host layer creates is held while it is a temporary and
// let go once it has its name or is gone, so that no hold outlives its file.
TEST_F(HeldTemporaries, HeldWhileTemporaryAndLetGoAfter) {
    const size_t before = host::HeldTemporaryCount();
    {
        auto kept = host::CreateFile(console_, path("a.hex"));
        auto given_up = host::CreateFile(console_, path("b.hex"));
        auto exclusive = host::CreateExclusive(console_, path("lib.$$$"));
        ASSERT_TRUE(kept && given_up && exclusive);
        EXPECT_EQ(host::HeldTemporaryCount(), before + 3);
        EXPECT_TRUE(kept->Commit());
        given_up->Abandon();
        EXPECT_TRUE(exclusive->Commit());
        EXPECT_EQ(host::HeldTemporaryCount(), before);
    }
    std::unique_ptr<host::LockedFile> locked;
    ASSERT_EQ(host::LockedFile::Create(path("x.$$$"), locked), host::LockedFile::Outcome::Held);
    EXPECT_EQ(host::HeldTemporaryCount(), before + 1);
    EXPECT_TRUE(locked->RemoveName());
    EXPECT_EQ(host::HeldTemporaryCount(), before);
    ASSERT_EQ(host::LockedFile::Create(path("y.$$$"), locked), host::LockedFile::Outcome::Held);
    locked.reset();  // the name stays, and so does nothing else
    EXPECT_EQ(host::HeldTemporaryCount(), before);
    const uint8_t byte = 0x9E;
    EXPECT_TRUE(host::WriteNewFile(path("new.bak"), {&byte, 1}));
    EXPECT_EQ(host::HeldTemporaryCount(), before);
}

// Runs `body` in a child process and gives back how the child ended.
template <class Body>
int InChild(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A signal removes every temporary the run holds (outputs, a locked file, a
// hand-held one) and ends the process by that signal; a name that has passed
// to another file meanwhile is left alone.
TEST_F(HeldTemporaries, ASignalRemovesThemAndEndsTheRun) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        int status = InChild([&] {
            ::signal(sig, SIG_DFL);  // as a program starts
            host::PrepareProcess();
            host::Console console = host::Console::captured();
            auto out = host::CreateFile(console, path("p.rel"));
            auto exclusive = host::CreateExclusive(console, path("q.$$$"));
            std::unique_ptr<host::LockedFile> locked;
            host::LockedFile::Create(path("lib.$$$"), locked);
            std::unique_ptr<host::LockedFile> renamed;
            host::LockedFile::Create(path("moved.$$$"), renamed);
            std::rename(path("moved.$$$").c_str(), path("moved.rel").c_str());
            std::FILE* other = std::fopen(path("moved.$$$").c_str(), "w");  // another run's, say
            int fd = ::open(path("own.tmp").c_str(), O_WRONLY | O_CREAT, 0666);
            host::HeldTemporary own(path("own.tmp"));
            if (!out || !exclusive || !locked || !renamed || !other || fd < 0) ::_exit(2);
            out->Write("bytes", 5);
            ::raise(sig);
            ::_exit(3);  // not reached
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"moved.$$$", "moved.rel"}));
        fs::remove(path("moved.$$$"));
        fs::remove(path("moved.rel"));
    }
}

// A signal the process was started with ignored stays ignored (nohup).
TEST_F(HeldTemporaries, AnIgnoredSignalStaysIgnored) {
    int status = InChild([&] {
        ::signal(SIGHUP, SIG_IGN);
        host::PrepareProcess();
        host::Console console = host::Console::captured();
        auto out = host::CreateFile(console, path("p.rel"));
        ::raise(SIGHUP);
        if (!out || !out->Commit()) ::_exit(2);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(path("p.rel")));
}

// Closed standard descriptors are filled before anything is opened, so that a
// file cannot take them, and a write to a console that was closed fails.
TEST_F(HeldTemporaries, ClosedDescriptorsTakeNoFile) {
    int status = InChild([&] {
        ::close(0);
        ::close(1);
        host::PrepareProcess();
        host::Console console;
        auto out = host::CreateFile(console, path("p.rel"));
        if (!out) ::_exit(2);
        console.Out("banner\n");
        bool flushed = console.Flush();
        out->Write("REL", 3);
        if (!out->Commit()) ::_exit(3);
        if (flushed || console.out_error() != EBADF) ::_exit(4);
        if (::fcntl(0, F_GETFD) == -1 || ::fcntl(1, F_GETFD) == -1) ::_exit(5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::FILE* f = std::fopen(path("p.rel").c_str(), "rb");
    ASSERT_TRUE(f);
    char buf[16] = {};
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "REL");
}

// A console write that fails shows in Flush, out_failed and out_error; what
// was sent after it is dropped.
TEST(ConsoleFailure, FlushReportsTheFirstFailure) {
    host::Console console = host::Console::captured();
    host::FailNthWrite full("CON", 2, ENOSPC);
    console.set_fault_hook(&full);
    console.Out("one\n");
    EXPECT_TRUE(console.Flush());
    EXPECT_EQ(console.out_error(), 0);
    console.Out("two\n");
    console.Out("three\n");
    EXPECT_FALSE(console.Flush());
    EXPECT_TRUE(console.out_failed());
    EXPECT_EQ(console.out_error(), ENOSPC);
    EXPECT_EQ(console.OutText(), "one\r\n");
}

// The command line is the arguments after the program's name, and none at all
// when the program has no name.
TEST(CommandLine, ArgumentsAfterTheName) {
    char name[] = "tvx6502", a[] = "prog", b[] = "-q";
    char* argv[] = {name, a, b, nullptr};
    EXPECT_EQ(host::CommandLine(3, argv), (std::vector<std::string>{"prog", "-q"}));
    EXPECT_TRUE(host::CommandLine(0, argv + 3).empty());
}

}  // namespace
