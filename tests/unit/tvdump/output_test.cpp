// A write to standard output that fails, at its first line or in the middle of a
// run, is a message and status 1: the output is incomplete.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "host/console.h"
#include "tests/unit/tvdump/dump_fixture.h"
#include "tvdump/dump.h"

namespace tvdump_test {
namespace {

const char kLost[] =
    "tvdump: cannot write to standard output (No space left on device); what it shows is incomplete\n";

class StandardOutput : public DumpTest {
protected:
    void SetUp() override {
        DumpTest::SetUp();
        WriteFile("all.rel", AllFile());
        WriteFile("prog.sym", std::string("FFFF \xF0rog\r\n1000 START\r\n1003 LOOP\r\n"));
    }

    // Runs tvdump on the process's real standard output, which is `fd` meanwhile
    // (closed when fd is -1); standard error goes to err.txt. Returns the status.
    int RunOnDescriptor(const std::vector<std::string>& args, int fd, std::string& err) {
        const int saved_out = dup(1), saved_err = dup(2);
        const int err_fd = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            dup2(fd, 1);
        else
            close(1);
        dup2(err_fd, 2);
        int status;
        {
            host::Console console;
            status = tvdump::Run(console, args);
        }
        dup2(saved_out, 1);
        dup2(saved_err, 2);
        close(saved_out);
        close(saved_err);
        close(err_fd);
        std::ifstream f("err.txt");
        std::stringstream text;
        text << f.rdbuf();
        err = text.str();
        return status;
    }
};

struct LostCase {
    const char* what;
    std::vector<std::string> args;
    int nth;  // the write to the console that fails
    int status_before;  // the status when every write succeeds
    const char* err;    // standard error before the message (the run stops at the next file)
};

const LostCase kLostCases[] = {
    {"the first line of a dump", {"all"}, 1, 0, ""},
    {"in the middle of the items", {"--items", "all"}, 3, 0, ""},
    {"the summary", {"--summary", "all", "missing"}, 2, 1, ""},
    {"JSON of a file that cannot be read", {"--json", "missing"}, 2, 1, "tvdump: cannot open missing.rel\n"},
    {"a label file", {"--labels", "prog.sym"}, 1, 0, ""},
    {"the help text", {"--help"}, 1, 0, ""},
};

TEST_F(StandardOutput, AFailedWriteIsAMessageAndStatusOne) {
    for (const LostCase& c : kLostCases) {
        SCOPED_TRACE(c.what);
        RunResult whole = Run(c.args);
        EXPECT_EQ(whole.status, c.status_before);
        EXPECT_EQ(whole.err.find("standard output"), std::string::npos);
        host::FailNthWrite hook("CON", c.nth, ENOSPC);
        RunResult r = Run(c.args, 0, &hook);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err + std::string(kLost));
    }
}

// The host's own failures: a full device and a closed descriptor.
TEST_F(StandardOutput, AFullDeviceAndAClosedDescriptor) {
    std::string err;
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(RunOnDescriptor({"--summary", "all"}, full, err), 1);
    EXPECT_EQ(err, kLost);
    EXPECT_EQ(RunOnDescriptor({"--labels", "prog.sym"}, full, err), 1);
    EXPECT_EQ(err, kLost);
    close(full);
    EXPECT_EQ(RunOnDescriptor({"all"}, -1, err), 1);
    EXPECT_EQ(err, "tvdump: cannot write to standard output (Bad file descriptor); what it shows is incomplete\n");
    // A regular file takes it all.
    const int file = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(RunOnDescriptor({"--summary", "all"}, file, err), 0);
    close(file);
    EXPECT_EQ(err, "");
    std::ifstream f("out.txt");
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str(), "all.rel\n  ALL      0x00000000  0x00000068  PUB\n  TWO      0x00000068  0x00000014  BITV\n");
}

}  // namespace
}  // namespace tvdump_test
