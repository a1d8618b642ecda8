// The librarian's outputs: module files put in place only when complete, one
// name per output, honest failures on a lost console, pipes read once.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>

#include "librarian_fixture.h"

namespace tvr_test {
namespace {

// Every write to standard output fails, as with "> /dev/full".
class LostConsole : public host::FaultHook {
public:
    int BeforeWrite(std::string_view name, size_t) override { return name == "CON" ? ENOSPC : 0; }
};

// What a test hook throws to leave a run where it is, as a kill would.
struct Killed {};

// Stops the run just before an output takes its name.
class KillBeforeRename : public host::FaultHook {
public:
    int BeforeRename(std::string_view, std::string_view) override { throw Killed(); }
};

class OutputsTest : public LibrarianTest {
protected:
    // The names in the scratch folder.
    static std::vector<std::string> Folder() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("."))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool FullStandardOutputAvailable() { return ::access("/dev/full", W_OK) == 0; }
    // Runs TVR in a child process whose standard output is /dev/full; expects
    // status 255 and returns what it wrote to standard error.
    std::string RunOnFullStandardOutput(const std::vector<std::string>& args) {
        pid_t child = ::fork();
        if (child == 0) {
            int full = ::open("/dev/full", O_WRONLY);
            int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(full, 1);
            ::dup2(err, 2);
            int status;
            {
                host::Console console;
                status = tvr::Run(console, args);
                console.Flush();
            }
            ::_exit(status);
        }
        int wait_status = 0;
        EXPECT_EQ(::waitpid(child, &wait_status, 0), child);
        EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 255) << wait_status;
        return ReadText("err.txt");
    }
};

// An extract that fails or is killed before it is complete leaves the file
// that had the name as it was, and no other file behind.
TEST_F(OutputsTest, AnUnfinishedModuleFileLeavesTheOldOneInPlace) {
    Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("B", {2, 3});
    WriteFile("lib.rel", RelFile({a, b}));
    WriteText("B.rel", "the B.rel of before");
    const std::vector<std::string> folder = Folder();
    const Bytes old_b = ReadFile("B.rel");

    host::FailNthWrite full_disk("B.rel", 1, ENOSPC);
    RunResult r = tvr({"lib", "-e", "B"}, tvr::RunSettings{}, &full_disk);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 3 -- Close error on:  B.rel\r\n");
    EXPECT_EQ(ReadFile("B.rel"), old_b);
    EXPECT_EQ(Folder(), folder);

    KillBeforeRename kill;
    EXPECT_THROW(tvr({"lib", "-e", "B"}, tvr::RunSettings{}, &kill), Killed);
    EXPECT_EQ(ReadFile("B.rel"), old_b);

    // Complete, it takes the name.
    r = tvr({"lib", "-e", "B"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile("B.rel"), RelFile({b}));
}

// Two outputs of one run never share a name: the second is refused as an
// output that cannot be created, and the first stays.
TEST_F(OutputsTest, TwoOutputsOfOneRunUnderOneNameAreRefused) {
    Bytes a = ModuleBytes("A", {1}), a2 = ModuleBytes("A", {2}), n = ModuleBytes("new", {3});
    WriteFile("lib.rel", RelFile({a, a2}));
    RunResult r = tvr({"lib", "-e", "A", "A"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  A.rel\r\n");
    EXPECT_EQ(ReadFile("A.rel"), RelFile({a}));
    std::filesystem::remove("A.rel");

    r = tvr({"lib", "-e", "*"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  A.rel\r\n");
    EXPECT_EQ(ReadFile("A.rel"), RelFile({a}));

    // A new library under the name of a module file the run extracted.
    WriteFile("x.rel", RelFile({n}));
    r = tvr({"new", "-a", "x", "-e", "new"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 2 -- Cannot open:  new.rel\r\n");
    EXPECT_EQ(ReadFile("new.rel"), RelFile({n}));
    EXPECT_FALSE(exists("new.$$$"));
}

// A library written to a console that takes nothing is a failed write.
TEST_F(OutputsTest, ALibraryOnALostConsoleIsACloseError) {
    WriteFile("ma.rel", RelFile({ModuleBytes("MA", {1})}));
    LostConsole lost;
    RunResult r = tvr({"con:", "-a", "ma"}, tvr::RunSettings{}, &lost);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "\r\nError 3 -- Close error on:  con:\r\n");
}

// The same with the process's standard output on /dev/full.
TEST_F(OutputsTest, ALibraryWrittenToAFullStandardOutputFails) {
    WriteFile("ma.rel", RelFile({ModuleBytes("MA", {1})}));
    if (!FullStandardOutputAvailable()) GTEST_SKIP() << "no /dev/full on this host";
    EXPECT_EQ(RunOnFullStandardOutput({"con:", "-a", "ma"}), "\r\nError 3 -- Close error on:  con:\r\n");
}

// A listing or progress line that cannot be written to standard output is
// error 3, and a run that would change the library leaves it as it was.
TEST_F(OutputsTest, AStandardOutputThatTakesNothingIsACloseError) {
    const Bytes lib = RelFile({ModuleBytes("A", {1})});
    WriteFile("x.rel", RelFile({ModuleBytes("X", {2})}));
    const std::string lost = "\r\nError 3 -- Close error on:  standard output\r\n";
    const std::vector<std::vector<std::string>> runs = {
        {"lib", "-q", "-m"}, {"lib", "-a", "x"}, {"lib", "-m", "-q", "-d", "A"}, {"new", "-a", "x"}};
    for (const std::vector<std::string>& args : runs) {
        WriteFile("lib.rel", lib);
        LostConsole console;
        RunResult r = tvr(args, tvr::RunSettings{}, &console);
        EXPECT_EQ(r.status, 255) << args[0] << " " << args[1];
        EXPECT_EQ(r.err, lost);
        EXPECT_EQ(ReadFile("lib.rel"), lib);
        EXPECT_FALSE(exists("new.rel"));
        EXPECT_EQ(Folder(), (std::vector<std::string>{"lib.rel", "x.rel"}));
    }
    for (const char* only : {"--help", "--version"}) {
        LostConsole console;
        RunResult r = tvr({only}, tvr::RunSettings{}, &console);
        EXPECT_EQ(r.status, 255) << only;
        EXPECT_EQ(r.err, lost) << only;
    }
    // Quiet, a run that prints nothing has nothing to lose.
    LostConsole console;
    RunResult r = tvr({"lib", "-q", "-a", "x"}, tvr::RunSettings{}, &console);
    EXPECT_EQ(r.status, 0) << r.err;
}

// The same with the process's standard output on /dev/full.
TEST_F(OutputsTest, AListingOnAFullStandardOutputFails) {
    WriteFile("lib.rel", RelFile({ModuleBytes("A", {1})}));
    if (!FullStandardOutputAvailable()) GTEST_SKIP() << "no /dev/full on this host";
    EXPECT_EQ(RunOnFullStandardOutput({"lib", "-q", "-m"}),
              "\r\nError 3 -- Close error on:  standard output\r\n");
}

// A library that is a pipe is read once: its modules and its backup come from
// the bytes read, and the pipe is never opened again.
TEST_F(OutputsTest, ALibraryThatIsAPipeIsReadOnce) {
    Bytes a = ModuleBytes("A", {1}), b = ModuleBytes("B", {2});
    ASSERT_EQ(::mkfifo("lib.rel", 0600), 0);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Writes the library once. A run that opened the pipe again would
        // wait for ever: after a while an empty write end lets it go on.
        int fd = ::open("lib.rel", O_WRONLY);
        Bytes rel = RelFile({a, b});
        if (fd >= 0 && ::write(fd, rel.data(), rel.size()) == static_cast<ssize_t>(rel.size()))
            ::close(fd);
        for (;;) {
            ::sleep(5);
            fd = ::open("lib.rel", O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    RunResult r = tvr({"lib", "-e", "A", "-d", "B"});
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\r\nReading lib.rel\r\nExtracting A\r\nReconstructing lib.rel\r\n");
    EXPECT_EQ(ReadFile("A.rel"), RelFile({a}));
    EXPECT_EQ(ReadFile("lib.rel"), RelFile({a}));
    EXPECT_TRUE(std::filesystem::is_regular_file("lib.bak"));
    EXPECT_EQ(ReadFile("lib.bak"), RelFile({a, b}));
}

}  // namespace
}  // namespace tvr_test
